; Generated from alarms.gold: each statement is the comment above its code.
; show ["alarm 0", glob_f, self.x, alarm_get(0)]
        push.d 0.0
        conv.d.v
        call.i alarm_get/1
        push.v self.x
        push.v global.f
        push.s "alarm 0"
        conv.s.v
        call.i @@NewVXLArray@@/4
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
; do alarm_set(1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i alarm_set/2
        popz.v
if_end_0:
