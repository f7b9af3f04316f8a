; Generated from alarmvals.gold: each statement is the comment above its code.
; show ["alarm 5", glob_f]
        push.v global.f
        push.s "alarm 5"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; if glob_f == 1
        push.v global.f
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do alarm_set(5, 1.9)
        push.d 1.9
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i alarm_set/2
        popz.v
if_end_0:
