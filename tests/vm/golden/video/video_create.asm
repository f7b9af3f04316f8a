; Generated from video.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with '{}' as its extra JSON
; no video opened: video_draw answers -1 and no surfaces, every getter its none value, and the
; setters and controls change nothing
; show video_draw()
        call.i video_draw/0
        call.i show_debug_message/1
        popz.v
; show [video_get_status(), video_get_duration(), video_get_position(), video_get_volume(), video_is_looping(), video_get_format()]
        call.i video_get_format/0
        call.i video_is_looping/0
        call.i video_get_volume/0
        call.i video_get_position/0
        call.i video_get_duration/0
        call.i video_get_status/0
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; do video_pause()
        call.i video_pause/0
        popz.v
; do video_resume()
        call.i video_resume/0
        popz.v
; do video_seek_to(-5)
        push.d -5.0
        conv.d.v
        call.i video_seek_to/1
        popz.v
; do video_seek_to(nan)
        push.d nan
        conv.d.v
        call.i video_seek_to/1
        popz.v
; do video_set_volume(nan)
        push.d nan
        conv.d.v
        call.i video_set_volume/1
        popz.v
; do video_set_volume(2)
        push.d 2.0
        conv.d.v
        call.i video_set_volume/1
        popz.v
; do video_enable_loop(1)
        push.d 1.0
        conv.d.v
        call.i video_enable_loop/1
        popz.v
; do video_close()
        call.i video_close/0
        popz.v
; do video_close()
        call.i video_close/0
        popz.v
; show [video_get_status(), video_is_looping(), video_get_volume(), video_get_position()]
        call.i video_get_position/0
        call.i video_get_volume/0
        call.i video_is_looping/0
        call.i video_get_status/0
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a file that is not there, an empty name and a folder: the failing step with its code, then the
; player is freed; nothing plays and video_draw still answers -1
; do video_open("no_such_clip.mp4")
        push.s "no_such_clip.mp4"
        conv.s.v
        call.i video_open/1
        popz.v
; show [video_get_status(), video_draw()]
        call.i video_draw/0
        call.i video_get_status/0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do video_open("")
        push.s ""
        conv.s.v
        call.i video_open/1
        popz.v
; do video_open(".")
        push.s "."
        conv.s.v
        call.i video_open/1
        popz.v
; show [video_get_status(), video_get_duration(), video_is_looping()]
        call.i video_is_looping/0
        call.i video_get_duration/0
        call.i video_get_status/0
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; other kinds as the name and the numbers
; do video_open(5)
        push.d 5.0
        conv.d.v
        call.i video_open/1
        popz.v
; do video_open(undefined)
        call.i scr_undef/0
        call.i video_open/1
        popz.v
; try video_seek_to("x")
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        call.i video_seek_to/1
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
; try video_set_volume(undefined)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        call.i video_set_volume/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_1
try_catch_1:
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
try_done_1:
; try video_enable_loop("yes")
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "yes"
        conv.s.v
        call.i video_enable_loop/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_2
try_catch_2:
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
try_done_2:
; show video_get_status()
        call.i video_get_status/0
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
