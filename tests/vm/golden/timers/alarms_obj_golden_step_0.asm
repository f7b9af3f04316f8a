; Generated from alarms.gold: each statement is the comment above its code.
; show ["step", glob_f]
        push.v global.f
        push.s "step"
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
; running an alarm event directly leaves its counter alone
; with glob_k
        push.v global.k
        conv.v.i
        pushenv with_end_1
with_body_1:
; do event_perform(2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i event_perform/2
        popz.v
; show ["after event_perform", alarm_get(0), alarm_get(1)]
        push.d 1.0
        conv.d.v
        call.i alarm_get/1
        push.d 0.0
        conv.d.v
        call.i alarm_get/1
        push.s "after event_perform"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
with_end_1:
        popenv with_body_1
if_end_0:
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; with glob_k
        push.v global.k
        conv.v.i
        pushenv with_end_3
with_body_3:
; do alarm_set(1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i alarm_set/2
        popz.v
with_end_3:
        popenv with_body_3
if_end_2:
; if glob_f == 7
        push.v global.f
        push.d 7.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_4:
