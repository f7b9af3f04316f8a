; Generated from creation_order.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; show ["step", glob_f, room_get_name(bltn_room), instance_number(asset_get_index("obj_a"))]
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        pushbltn.v room
        call.i room_get_name/1
        push.v global.f
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/4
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
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_0:
