; Generated from alarmvals.gold: each statement is the comment above its code.
; show ["alarm 3", glob_f]
        push.v global.f
        push.s "alarm 3"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
