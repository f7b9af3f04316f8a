; Generated from pass_lists.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; show ["frame", glob_f, instance_number(glob_A), instance_number(glob_B)]
        push.v global.B
        call.i instance_number/1
        push.v global.A
        call.i instance_number/1
        push.v global.f
        push.s "frame"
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
; with glob_x
        push.v global.x
        conv.v.i
        pushenv with_end_1
with_body_1:
; do instance_change(glob_B, False)
        push.b false
        conv.b.v
        push.v global.B
        call.i instance_change/2
        popz.v
with_end_1:
        popenv with_body_1
; do instance_deactivate_object(glob_x)
        push.v global.x
        call.i instance_deactivate_object/1
        popz.v
; show ["x changed and deactivated", instance_number(glob_A), instance_number(glob_B)]
        push.v global.B
        call.i instance_number/1
        push.v global.A
        call.i instance_number/1
        push.s "x changed and deactivated"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do instance_activate_object(glob_y)
        push.v global.y
        call.i instance_activate_object/1
        popz.v
; with glob_y
        push.v global.y
        conv.v.i
        pushenv with_end_2
with_body_2:
; do instance_change(glob_B, False)
        push.b false
        conv.b.v
        push.v global.B
        call.i instance_change/2
        popz.v
with_end_2:
        popenv with_body_2
if_end_0:
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; do instance_activate_object(glob_B)
        push.v global.B
        call.i instance_activate_object/1
        popz.v
; show ["x activated", instance_number(glob_A), instance_number(glob_B)]
        push.v global.B
        call.i instance_number/1
        push.v global.A
        call.i instance_number/1
        push.s "x activated"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
if_end_3:
; if glob_f == 4
        push.v global.f
        push.d 4.0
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
