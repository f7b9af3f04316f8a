; Generated from alarm_change.gold: each statement is the comment above its code.
; show ["end step", glob_f]
        push.v global.f
        push.s "end step"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
