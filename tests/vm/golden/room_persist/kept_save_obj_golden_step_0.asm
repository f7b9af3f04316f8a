; Generated from kept_save.gold: each statement is the comment above its code.
; let glob_f = ds_map_find_value(glob_m, "f") + 1
        push.s "f"
        conv.s.v
        push.v global.m
        call.i ds_map_find_value/2
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; do ds_map_set(glob_m, "f", glob_f)
        push.v global.f
        push.s "f"
        conv.s.v
        push.v global.m
        call.i ds_map_set/3
        popz.v
; show ["step", glob_f, room_get_name(bltn_room), instance_number(glob_K)]
        push.v global.K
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
; set k.x = 7
        push.d 7.0
        conv.d.v
        pushloc.v k
        pushi.e -9
        pop.v.v stack.x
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
; do game_save("rp.sav")
        push.s "rp.sav"
        conv.s.v
        call.i game_save/1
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
; let k = instance_find(glob_K, 0)
        push.d 0.0
        conv.d.v
        push.v global.K
        call.i instance_find/2
        pop.v.v local.k
; set k.x = 99
        push.d 99.0
        conv.d.v
        pushloc.v k
        pushi.e -9
        pop.v.v stack.x
; do game_load("rp.sav")
        push.s "rp.sav"
        conv.s.v
        call.i game_load/1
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
; do room_goto(1)
        push.d 1.0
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
; let k = instance_find(glob_K, 0)
        push.d 0.0
        conv.d.v
        push.v global.K
        call.i instance_find/2
        pop.v.v local.k
; show ["kept after load", k.x, instance_number(glob_K)]
        push.v global.K
        call.i instance_number/1
        pushloc.v k
        pushi.e -9
        push.v stack.x
        push.s "kept after load"
        conv.s.v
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
if_end_5:
