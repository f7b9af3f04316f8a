; Generated from copy_changed.gold: each statement is the comment above its code.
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
; let glob_c = instance_copy(False)
        push.b false
        conv.b.v
        call.i instance_copy/1
        pop.v.v global.c
with_end_1:
        popenv with_body_1
; show ["copied", instance_number(glob_A), instance_number(glob_B), glob_c.object_index == glob_B]
        push.v global.c
        pushi.e -9
        push.v stack.object_index
        push.v global.B
        set.v.v eq
        conv.b.v
        push.v global.B
        call.i instance_number/1
        push.v global.A
        call.i instance_number/1
        push.s "copied"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
if_end_0:
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_2:
