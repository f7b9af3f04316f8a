; Generated from leaving.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; if glob_f == 1
        push.v global.f
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; let a1 = instance_create_depth(0, 0, 0, glob_A, struct("tag", "off"))
        push.s "off"
        conv.s.v
        push.s "tag"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/5
        pop.v.v local.a1
; let a2 = instance_create_depth(0, 0, 0, glob_A, struct("tag", "on"))
        push.s "on"
        conv.s.v
        push.s "tag"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/5
        pop.v.v local.a2
; let glob_p = instance_create_depth(0, 0, 0, glob_P)
        push.v global.P
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.p
; do instance_deactivate_object(a1)
        pushloc.v a1
        call.i instance_deactivate_object/1
        popz.v
; do instance_deactivate_object(glob_p)
        push.v global.p
        call.i instance_deactivate_object/1
        popz.v
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_0:
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; show [room_get_name(bltn_room), instance_number(glob_A), instance_number(glob_P), instance_exists(glob_p)]
        push.v global.p
        call.i instance_exists/1
        push.v global.P
        call.i instance_number/1
        push.v global.A
        call.i instance_number/1
        pushbltn.v room
        call.i room_get_name/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_1:
