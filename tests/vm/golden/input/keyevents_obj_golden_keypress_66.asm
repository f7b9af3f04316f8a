; Generated from keyevents.gold: each statement is the comment above its code.
; show ["press B", glob_f, keyboard_check_pressed(66)]
        push.d 66.0
        conv.d.v
        call.i keyboard_check_pressed/1
        push.v global.f
        push.s "press B"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
