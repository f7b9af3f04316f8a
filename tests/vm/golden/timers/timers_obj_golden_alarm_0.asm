; Generated from timers.gold: each statement is the comment above its code.
; show ["alarm 0", glob_f, alarm_get(0)]
        push.d 0.0
        conv.d.v
        call.i alarm_get/1
        push.v global.f
        push.s "alarm 0"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
