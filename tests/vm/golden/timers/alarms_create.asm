; Generated from alarms.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; obj_kid inherits obj_base's alarm events. The alarm pass takes the alarms in number order within
; one step, so an alarm 0 event that sets alarm 1 to 1 sees alarm 1 fire in the same step, while
; alarm 1's event setting alarm 0 to 1 fires it in the next step
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_k = instance_create_depth(7, 0, 0, asset_get_index("obj_kid"))
        push.s "obj_kid"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 7.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.k
; with glob_k
        push.v global.k
        conv.v.i
        pushenv with_end_0
with_body_0:
; do alarm_set(0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i alarm_set/2
        popz.v
with_end_0:
        popenv with_body_0
