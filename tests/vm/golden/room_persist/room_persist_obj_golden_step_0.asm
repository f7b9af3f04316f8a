; Generated from room_persist.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; show ["step", glob_f, room_get_name(bltn_room)]
        pushbltn.v room
        call.i room_get_name/1
        push.v global.f
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/3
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
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; in the persistent room: change its instance, add two persistent ones and deactivate one
; let glob_k = instance_find(glob_K, 0)
        push.d 0.0
        conv.d.v
        push.v global.K
        call.i instance_find/2
        pop.v.v global.k
; set glob_k.x = 7
        push.d 7.0
        conv.d.v
        push.v global.k
        pushi.e -9
        pop.v.v stack.x
; let glob_w1 = instance_create_depth(1, 0, 0, glob_W)
        push.v global.W
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.w1
; let glob_w2 = instance_create_depth(2, 0, 0, glob_W)
        push.v global.W
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.w2
; do instance_deactivate_object(glob_w2)
        push.v global.w2
        call.i instance_deactivate_object/1
        popz.v
; do room_goto(2)
        push.d 2.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_1:
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; the kept room's own instance stays there; the deactivated persistent one was not carried
; show [instance_exists(glob_k), instance_number(glob_K), instance_exists(glob_w1), instance_number(glob_W)]
        push.v global.W
        call.i instance_number/1
        push.v global.w1
        call.i instance_exists/1
        push.v global.K
        call.i instance_number/1
        push.v global.k
        call.i instance_exists/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; the kept room's deactivated instance is still known by its id: activated from here, it comes
; back active when its room is entered again
; do instance_activate_object(glob_w2)
        push.v global.w2
        call.i instance_activate_object/1
        popz.v
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_2:
; if glob_f == 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; back in the kept room: its instance as it was left, no create event; w2 active again
; show [instance_exists(glob_k), glob_k.x, instance_number(glob_K), instance_number(glob_W)]
        push.v global.W
        call.i instance_number/1
        push.v global.K
        call.i instance_number/1
        push.v global.k
        pushi.e -9
        push.v stack.x
        push.v global.k
        call.i instance_exists/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do room_goto(0)
        push.d 0.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_3:
; if glob_f == 5
        push.v global.f
        push.d 5.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; rm_golden is built again from its record: the placed obj_golden, carried in, is not made twice
; show [instance_number(self.object_index), instance_number(glob_W)]
        push.v global.W
        call.i instance_number/1
        push.v self.object_index
        call.i instance_number/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do room_goto(2)
        push.d 2.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_4:
; if glob_f == 6
        push.v global.f
        push.d 6.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_5
; show instance_number(glob_P)
        push.v global.P
        call.i instance_number/1
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_5:
