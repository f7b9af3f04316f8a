; Generated from alarms.gold: each statement is the comment above its code.
; show ["alarm 1", glob_f, alarm_get(1)]
        push.d 1.0
        conv.d.v
        call.i alarm_get/1
        push.v global.f
        push.s "alarm 1"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do alarm_set(0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i alarm_set/2
        popz.v
if_end_0:
; if glob_f == 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; re-armed in its own event: it fires again two steps on
; do alarm_set(1, 2)
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i alarm_set/2
        popz.v
if_end_1:
