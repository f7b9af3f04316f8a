; Generated from display_window.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; the caption starts as the game's display name
; show window_get_caption()
        call.i window_get_caption/0
        call.i show_debug_message/1
        popz.v
; the offscreen display: its size, no refresh rate, no orientation, the cursor at the window's origin
; show [display_get_width(), display_get_height(), display_get_frequency(), display_get_orientation()]
        call.i display_get_orientation/0
        call.i display_get_frequency/0
        call.i display_get_height/0
        call.i display_get_width/0
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show display_set_ui_visibility(3)
        push.d 3.0
        conv.d.v
        call.i display_set_ui_visibility/1
        call.i show_debug_message/1
        popz.v
; timing method: only 0, 1 and 2 are taken
; do display_set_timing_method(2)
        push.d 2.0
        conv.d.v
        call.i display_set_timing_method/1
        popz.v
; show display_get_timing_method()
        call.i display_get_timing_method/0
        call.i show_debug_message/1
        popz.v
; do display_set_timing_method(5)
        push.d 5.0
        conv.d.v
        call.i display_set_timing_method/1
        popz.v
; show display_get_timing_method()
        call.i display_get_timing_method/0
        call.i show_debug_message/1
        popz.v
; do display_set_timing_method(0)
        push.d 0.0
        conv.d.v
        call.i display_set_timing_method/1
        popz.v
; show display_get_timing_method()
        call.i display_get_timing_method/0
        call.i show_debug_message/1
        popz.v
; sleep margin: stored as given, read back unsigned
; do display_set_sleep_margin(-1)
        push.d -1.0
        conv.d.v
        call.i display_set_sleep_margin/1
        popz.v
; show display_get_sleep_margin()
        call.i display_get_sleep_margin/0
        call.i show_debug_message/1
        popz.v
; do display_set_sleep_margin(7)
        push.d 7.0
        conv.d.v
        call.i display_set_sleep_margin/1
        popz.v
; show display_get_sleep_margin()
        call.i display_get_sleep_margin/0
        call.i show_debug_message/1
        popz.v
; do display_reset(3, True)
        push.b true
        conv.b.v
        push.d 3.0
        conv.d.v
        call.i display_reset/2
        popz.v
; window colour under both names: low 24 bits back
; do window_set_colour(0x7F123456)
        push.d 2131899478.0
        conv.d.v
        call.i window_set_colour/1
        popz.v
; show [window_get_colour(), window_get_color()]
        call.i window_get_color/0
        call.i window_get_colour/0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do window_set_color(-1)
        push.d -1.0
        conv.d.v
        call.i window_set_color/1
        popz.v
; show [window_get_colour(), window_get_color()]
        call.i window_get_color/0
        call.i window_get_colour/0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; the registered no-ops answer 0 whatever was set
; do window_set_showicons(True)
        push.b true
        conv.b.v
        call.i window_set_showicons/1
        popz.v
; do window_set_sizeable(True)
        push.b true
        conv.b.v
        call.i window_set_sizeable/1
        popz.v
; do window_set_stayontop(True)
        push.b true
        conv.b.v
        call.i window_set_stayontop/1
        popz.v
; do window_set_visible(False)
        push.b false
        conv.b.v
        call.i window_set_visible/1
        popz.v
; do window_default()
        call.i window_default/0
        popz.v
; show [window_get_showicons(), window_get_sizeable(), window_get_stayontop(), display_set_windows_alternate_sync(1)]
        push.d 1.0
        conv.d.v
        call.i display_set_windows_alternate_sync/1
        call.i window_get_stayontop/0
        call.i window_get_sizeable/0
        call.i window_get_showicons/0
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show window_get_visible()
        call.i window_get_visible/0
        call.i show_debug_message/1
        popz.v
; screen captures: the whole client area, and a part clipped to it
; do screen_save("whole.png")
        push.s "whole.png"
        conv.s.v
        call.i screen_save/1
        popz.v
; do screen_save_part("part.png", -10, 0, 50, 20)
        push.d 20.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -10.0
        conv.d.v
        push.s "part.png"
        conv.s.v
        call.i screen_save_part/5
        popz.v
; do screen_save_part("none.png", -10, 0, 5, 20)
        push.d 20.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -10.0
        conv.d.v
        push.s "none.png"
        conv.s.v
        call.i screen_save_part/5
        popz.v
; do screen_save_part("corner.png", 60, 60, 100, 100)
        push.d 100.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 60.0
        conv.d.v
        push.d 60.0
        conv.d.v
        push.s "corner.png"
        conv.s.v
        call.i screen_save_part/5
        popz.v
; show [file_exists("whole.png"), file_exists("part.png"), file_exists("none.png"), file_exists("corner.png")]
        push.s "corner.png"
        conv.s.v
        call.i file_exists/1
        push.s "none.png"
        conv.s.v
        call.i file_exists/1
        push.s "part.png"
        conv.s.v
        call.i file_exists/1
        push.s "whole.png"
        conv.s.v
        call.i file_exists/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let b = buffer_load("part.png")
        push.s "part.png"
        conv.s.v
        call.i buffer_load/1
        pop.v.v local.b
; show [buffer_peek(b, 18, 1) * 256 + buffer_peek(b, 19, 1), buffer_peek(b, 22, 1) * 256 + buffer_peek(b, 23, 1)]
        push.d 1.0
        conv.d.v
        push.d 22.0
        conv.d.v
        pushloc.v b
        call.i buffer_peek/3
        push.d 256.0
        conv.d.v
        mul.v.v
        push.d 1.0
        conv.d.v
        push.d 23.0
        conv.d.v
        pushloc.v b
        call.i buffer_peek/3
        add.v.v
        push.d 1.0
        conv.d.v
        push.d 18.0
        conv.d.v
        pushloc.v b
        call.i buffer_peek/3
        push.d 256.0
        conv.d.v
        mul.v.v
        push.d 1.0
        conv.d.v
        push.d 19.0
        conv.d.v
        pushloc.v b
        call.i buffer_peek/3
        add.v.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do buffer_delete(b)
        pushloc.v b
        call.i buffer_delete/1
        popz.v
; let b2 = buffer_load("corner.png")
        push.s "corner.png"
        conv.s.v
        call.i buffer_load/1
        pop.v.v local.b2
; show [buffer_peek(b2, 18, 1) * 256 + buffer_peek(b2, 19, 1), buffer_peek(b2, 22, 1) * 256 + buffer_peek(b2, 23, 1)]
        push.d 1.0
        conv.d.v
        push.d 22.0
        conv.d.v
        pushloc.v b2
        call.i buffer_peek/3
        push.d 256.0
        conv.d.v
        mul.v.v
        push.d 1.0
        conv.d.v
        push.d 23.0
        conv.d.v
        pushloc.v b2
        call.i buffer_peek/3
        add.v.v
        push.d 1.0
        conv.d.v
        push.d 18.0
        conv.d.v
        pushloc.v b2
        call.i buffer_peek/3
        push.d 256.0
        conv.d.v
        mul.v.v
        push.d 1.0
        conv.d.v
        push.d 19.0
        conv.d.v
        pushloc.v b2
        call.i buffer_peek/3
        add.v.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do buffer_delete(b2)
        pushloc.v b2
        call.i buffer_delete/1
        popz.v
; let b3 = buffer_load("whole.png")
        push.s "whole.png"
        conv.s.v
        call.i buffer_load/1
        pop.v.v local.b3
; show [buffer_peek(b3, 18, 1) * 256 + buffer_peek(b3, 19, 1), buffer_peek(b3, 22, 1) * 256 + buffer_peek(b3, 23, 1)]
        push.d 1.0
        conv.d.v
        push.d 22.0
        conv.d.v
        pushloc.v b3
        call.i buffer_peek/3
        push.d 256.0
        conv.d.v
        mul.v.v
        push.d 1.0
        conv.d.v
        push.d 23.0
        conv.d.v
        pushloc.v b3
        call.i buffer_peek/3
        add.v.v
        push.d 1.0
        conv.d.v
        push.d 18.0
        conv.d.v
        pushloc.v b3
        call.i buffer_peek/3
        push.d 256.0
        conv.d.v
        mul.v.v
        push.d 1.0
        conv.d.v
        push.d 19.0
        conv.d.v
        pushloc.v b3
        call.i buffer_peek/3
        add.v.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do buffer_delete(b3)
        pushloc.v b3
        call.i buffer_delete/1
        popz.v
; do file_delete("whole.png")
        push.s "whole.png"
        conv.s.v
        call.i file_delete/1
        popz.v
; do file_delete("part.png")
        push.s "part.png"
        conv.s.v
        call.i file_delete/1
        popz.v
; do file_delete("corner.png")
        push.s "corner.png"
        conv.s.v
        call.i file_delete/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
