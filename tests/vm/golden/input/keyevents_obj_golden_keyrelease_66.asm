; Generated from keyevents.gold: each statement is the comment above its code.
; show ["release B", glob_f, keyboard_check(66)]
        push.d 66.0
        conv.d.v
        call.i keyboard_check/1
        push.v global.f
        push.s "release B"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
