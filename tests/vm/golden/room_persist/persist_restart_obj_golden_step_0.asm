; Generated from persist_restart.gold: each statement is the comment above its code.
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
; let k = instance_find(glob_K, 0)
        push.d 0.0
        conv.d.v
        push.v global.K
        call.i instance_find/2
        pop.v.v local.k
; set k.x = 9
        push.d 9.0
        conv.d.v
        pushloc.v k
        pushi.e -9
        pop.v.v stack.x
; do layer_create(20, "L2")
        push.s "L2"
        conv.s.v
        push.d 20.0
        conv.d.v
        call.i layer_create/2
        popz.v
; do room_restart()
        call.i room_restart/0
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
; show [instance_number(glob_K), instance_find(glob_K, 0).x, layer_exists("L2")]
        push.s "L2"
        conv.s.v
        call.i layer_exists/1
        push.d 0.0
        conv.d.v
        push.v global.K
        call.i instance_find/2
        pushi.e -9
        push.v stack.x
        push.v global.K
        call.i instance_number/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do room_goto(0)
        push.d 0.0
        conv.d.v
        call.i room_goto/1
        popz.v
; do game_restart()
        call.i game_restart/0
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
; show [instance_number(glob_K), instance_find(glob_K, 0).x, layer_exists("L2")]
        push.s "L2"
        conv.s.v
        call.i layer_exists/1
        push.d 0.0
        conv.d.v
        push.v global.K
        call.i instance_find/2
        pushi.e -9
        push.v stack.x
        push.v global.K
        call.i instance_number/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_3:
