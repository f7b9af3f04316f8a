; Generated from gif.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; recordings are numbered from 0; a freed id is used again
; let a = gif_open(64, 32)
        push.d 32.0
        conv.d.v
        push.d 64.0
        conv.d.v
        call.i gif_open/2
        pop.v.v local.a
; let b = gif_open(640, 360, 16777215)
        push.d 16777215.0
        conv.d.v
        push.d 360.0
        conv.d.v
        push.d 640.0
        conv.d.v
        call.i gif_open/3
        pop.v.v local.b
; show [a, b]
        pushloc.v b
        pushloc.v a
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; no surface exists in this runner yet: adding one answers -1
; show gif_add_surface(a, 0, 5)
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v a
        call.i gif_add_surface/3
        call.i show_debug_message/1
        popz.v
; show gif_add_surface(7, 0, 5)
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 7.0
        conv.d.v
        call.i gif_add_surface/3
        call.i show_debug_message/1
        popz.v
; let buf = gif_save_buffer(a)
        pushloc.v a
        call.i gif_save_buffer/1
        pop.v.v local.buf
; show gif_open(20, 20, 255)
        push.d 255.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 20.0
        conv.d.v
        call.i gif_open/3
        call.i show_debug_message/1
        popz.v
; the file: signature, screen size, fixed global palette, background index
; show scr_bytes(buf, 0, 6)
        push.d 6.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v buf
        call.i scr_bytes/3
        call.i show_debug_message/1
        popz.v
; show [buffer_peek(buf, 6, 3), buffer_peek(buf, 8, 3), buffer_peek(buf, 10, 1), buffer_peek(buf, 11, 1)]
        push.d 1.0
        conv.d.v
        push.d 11.0
        conv.d.v
        pushloc.v buf
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        pushloc.v buf
        call.i buffer_peek/3
        push.d 3.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v buf
        call.i buffer_peek/3
        push.d 3.0
        conv.d.v
        push.d 6.0
        conv.d.v
        pushloc.v buf
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show ["palette 0, 1, 4, 32, 255", scr_bytes(buf, 13, 3), scr_bytes(buf, 16, 3), scr_bytes(buf, 25, 3), scr_bytes(buf, 13 + 96, 3), scr_bytes(buf, 13 + 765, 3)]
        push.d 3.0
        conv.d.v
        push.d 13.0
        conv.d.v
        push.d 765.0
        conv.d.v
        add.v.v
        pushloc.v buf
        call.i scr_bytes/3
        push.d 3.0
        conv.d.v
        push.d 13.0
        conv.d.v
        push.d 96.0
        conv.d.v
        add.v.v
        pushloc.v buf
        call.i scr_bytes/3
        push.d 3.0
        conv.d.v
        push.d 25.0
        conv.d.v
        pushloc.v buf
        call.i scr_bytes/3
        push.d 3.0
        conv.d.v
        push.d 16.0
        conv.d.v
        pushloc.v buf
        call.i scr_bytes/3
        push.d 3.0
        conv.d.v
        push.d 13.0
        conv.d.v
        pushloc.v buf
        call.i scr_bytes/3
        push.s "palette 0, 1, 4, 32, 255"
        conv.s.v
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; the file ends at the buffer's position with the trailer byte 0x3B
; show [buffer_tell(buf), buffer_peek(buf, buffer_tell(buf) - 1, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v buf
        call.i buffer_tell/1
        push.d 1.0
        conv.d.v
        sub.v.v
        pushloc.v buf
        call.i buffer_peek/3
        pushloc.v buf
        call.i buffer_tell/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do buffer_delete(buf)
        pushloc.v buf
        call.i buffer_delete/1
        popz.v
; background colours are 0xBBGGRR, indexed in the fixed palette: white 255, pure red 224
; let wb = gif_save_buffer(b)
        pushloc.v b
        call.i gif_save_buffer/1
        pop.v.v local.wb
; let rb = gif_save_buffer(0)
        push.d 0.0
        conv.d.v
        call.i gif_save_buffer/1
        pop.v.v local.rb
; show [buffer_peek(wb, 11, 1), buffer_peek(rb, 11, 1), buffer_peek(wb, 6, 3), buffer_peek(wb, 8, 3)]
        push.d 3.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v wb
        call.i buffer_peek/3
        push.d 3.0
        conv.d.v
        push.d 6.0
        conv.d.v
        pushloc.v wb
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 11.0
        conv.d.v
        pushloc.v rb
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 11.0
        conv.d.v
        pushloc.v wb
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do buffer_delete(wb)
        pushloc.v wb
        call.i buffer_delete/1
        popz.v
; do buffer_delete(rb)
        pushloc.v rb
        call.i buffer_delete/1
        popz.v
; the same id used again after saving, and ids never opened
; show [gif_save_buffer(0), gif_save_buffer(-1), gif_save(1, "x.gif"), file_exists("x.gif")]
        push.s "x.gif"
        conv.s.v
        call.i file_exists/1
        push.s "x.gif"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i gif_save/2
        push.d -1.0
        conv.d.v
        call.i gif_save_buffer/1
        push.d 0.0
        conv.d.v
        call.i gif_save_buffer/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; saving to a file
; let c = gif_open(8, 8)
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i gif_open/2
        pop.v.v local.c
; let saved = gif_save(c, "saved/rec.gif")
        push.s "saved/rec.gif"
        conv.s.v
        pushloc.v c
        call.i gif_save/2
        pop.v.v local.saved
; show [c, saved, file_exists("saved/rec.gif")]
        push.s "saved/rec.gif"
        conv.s.v
        call.i file_exists/1
        pushloc.v saved
        pushloc.v c
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; sizes: at least 1 and at most 65535 a side
; show [gif_open(0, 10), gif_open(10, -1), gif_open(70000, 1), gif_open(65535, 65535)]
        push.d 65535.0
        conv.d.v
        push.d 65535.0
        conv.d.v
        call.i gif_open/2
        push.d 1.0
        conv.d.v
        push.d 70000.0
        conv.d.v
        call.i gif_open/2
        push.d -1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i gif_open/2
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i gif_open/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try gif_open(10)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 10.0
        conv.d.v
        call.i gif_open/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_0
try_catch_0:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_0:
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
