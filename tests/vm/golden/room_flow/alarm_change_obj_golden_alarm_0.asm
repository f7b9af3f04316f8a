; Generated from alarm_change.gold: each statement is the comment above its code.
; show ["alarm", glob_f]
        push.v global.f
        push.s "alarm"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
