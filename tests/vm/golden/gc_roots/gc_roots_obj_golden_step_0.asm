; Generated from gc_roots.gold: each statement is the comment above its code.
; let glob_frames = glob_frames + 1
        push.v global.frames
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frames
; if glob_frames == 2
        push.v global.frames
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show [weak_ref_alive(array_get(glob_w, 0)), weak_ref_alive(array_get(glob_w, 1)), weak_ref_alive(array_get(glob_w, 2)), weak_ref_alive(array_get(glob_w, 3)), weak_ref_alive(array_get(glob_w, 4)), weak_ref_alive(array_get(glob_w, 5)), weak_ref_alive(array_get(glob_w, 6)), weak_ref_alive(array_get(glob_w, 7))]
        push.d 7.0
        conv.d.v
        push.v global.w
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 6.0
        conv.d.v
        push.v global.w
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 5.0
        conv.d.v
        push.v global.w
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 4.0
        conv.d.v
        push.v global.w
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 3.0
        conv.d.v
        push.v global.w
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 2.0
        conv.d.v
        push.v global.w
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 1.0
        conv.d.v
        push.v global.w
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 0.0
        conv.d.v
        push.v global.w
        call.i array_get/2
        call.i weak_ref_alive/1
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; show [ds_list_find_value(glob_l, 0).v, ds_map_find_value(glob_m, "k").v, ds_grid_get(glob_g, 1, 1).v, ds_queue_head(glob_q).v, ds_stack_top(glob_s).v, ds_priority_find_min(glob_p).v, method_call(glob_meth, []), glob_nest.arr[0].v]
        push.v global.nest
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.arr[]
        pushi.e -9
        push.v stack.v
        call.i @@NewVXLArray@@/0
        push.v global.meth
        call.i method_call/2
        push.v global.p
        call.i ds_priority_find_min/1
        pushi.e -9
        push.v stack.v
        push.v global.s
        call.i ds_stack_top/1
        pushi.e -9
        push.v stack.v
        push.v global.q
        call.i ds_queue_head/1
        pushi.e -9
        push.v stack.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v global.g
        call.i ds_grid_get/3
        pushi.e -9
        push.v stack.v
        push.s "k"
        conv.s.v
        push.v global.m
        call.i ds_map_find_value/2
        pushi.e -9
        push.v stack.v
        push.d 0.0
        conv.d.v
        push.v global.l
        call.i ds_list_find_value/2
        pushi.e -9
        push.v stack.v
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; show [weak_ref_alive(array_get(glob_wbig, 0)), weak_ref_alive(array_get(glob_wbig, 1)), struct_names_count(glob_big), variable_struct_get(glob_big, "big39").v]
        push.s "big39"
        conv.s.v
        push.v global.big
        call.i variable_struct_get/2
        pushi.e -9
        push.v stack.v
        push.v global.big
        call.i struct_names_count/1
        push.d 1.0
        conv.d.v
        push.v global.wbig
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 0.0
        conv.d.v
        push.v global.wbig
        call.i array_get/2
        call.i weak_ref_alive/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; the containers are old now: new structs stored into them must survive the next collection
; do ds_list_add(glob_l, struct("v", 11))
        push.d 11.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.l
        call.i ds_list_add/2
        popz.v
; do ds_map_replace(glob_m, "k", struct("v", 12))
        push.d 12.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.s "k"
        conv.s.v
        push.v global.m
        call.i ds_map_replace/3
        popz.v
; do ds_grid_set(glob_g, 0, 0, struct("v", 13))
        push.d 13.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v global.g
        call.i ds_grid_set/4
        popz.v
; do ds_queue_enqueue(glob_q, struct("v", 14))
        push.d 14.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.q
        call.i ds_queue_enqueue/2
        popz.v
; do ds_stack_push(glob_s, struct("v", 15))
        push.d 15.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.s
        call.i ds_stack_push/2
        popz.v
; do ds_priority_add(glob_p, struct("v", 16), 0)
        push.d 0.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.p
        call.i ds_priority_add/3
        popz.v
; set glob_nest.arr[1] = struct("v", 18)
        push.d 18.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.nest
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        pop.v.v stack.arr[]
; set glob_big.late = struct("v", 19)
        push.d 19.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.big
        pushi.e -9
        pop.v.v stack.late
; do variable_struct_set(glob_big, "big0", struct("v", 20))
        push.d 20.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.s "big0"
        conv.s.v
        push.v global.big
        call.i variable_struct_set/3
        popz.v
; let glob_w2 = [weak_ref_create(ds_list_find_value(glob_l, 1)), weak_ref_create(ds_map_find_value(glob_m, "k")), weak_ref_create(ds_grid_get(glob_g, 0, 0)), weak_ref_create(ds_queue_tail(glob_q)), weak_ref_create(ds_stack_top(glob_s)), weak_ref_create(ds_priority_find_min(glob_p)), weak_ref_create(glob_nest.arr[1]), weak_ref_create(glob_big.late), weak_ref_create(variable_struct_get(glob_big, "big0"))]
        push.s "big0"
        conv.s.v
        push.v global.big
        call.i variable_struct_get/2
        call.i weak_ref_create/1
        push.v global.big
        pushi.e -9
        push.v stack.late
        call.i weak_ref_create/1
        push.v global.nest
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.arr[]
        call.i weak_ref_create/1
        push.v global.p
        call.i ds_priority_find_min/1
        call.i weak_ref_create/1
        push.v global.s
        call.i ds_stack_top/1
        call.i weak_ref_create/1
        push.v global.q
        call.i ds_queue_tail/1
        call.i weak_ref_create/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v global.g
        call.i ds_grid_get/3
        call.i weak_ref_create/1
        push.s "k"
        conv.s.v
        push.v global.m
        call.i ds_map_find_value/2
        call.i weak_ref_create/1
        push.d 1.0
        conv.d.v
        push.v global.l
        call.i ds_list_find_value/2
        call.i weak_ref_create/1
        call.i @@NewVXLArray@@/9
        pop.v.v global.w2
; do gc_collect()
        call.i gc_collect/0
        popz.v
if_end_0:
; if glob_frames == 4
        push.v global.frames
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; show [weak_ref_alive(array_get(glob_w2, 0)), weak_ref_alive(array_get(glob_w2, 1)), weak_ref_alive(array_get(glob_w2, 2)), weak_ref_alive(array_get(glob_w2, 3)), weak_ref_alive(array_get(glob_w2, 4)), weak_ref_alive(array_get(glob_w2, 5)), weak_ref_alive(array_get(glob_w2, 6)), weak_ref_alive(array_get(glob_w2, 7)), weak_ref_alive(array_get(glob_w2, 8))]
        push.d 8.0
        conv.d.v
        push.v global.w2
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 7.0
        conv.d.v
        push.v global.w2
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 6.0
        conv.d.v
        push.v global.w2
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 5.0
        conv.d.v
        push.v global.w2
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 4.0
        conv.d.v
        push.v global.w2
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 3.0
        conv.d.v
        push.v global.w2
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 2.0
        conv.d.v
        push.v global.w2
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 1.0
        conv.d.v
        push.v global.w2
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 0.0
        conv.d.v
        push.v global.w2
        call.i array_get/2
        call.i weak_ref_alive/1
        call.i @@NewVXLArray@@/9
        call.i show_debug_message/1
        popz.v
; what was replaced is gone
; show [weak_ref_alive(array_get(glob_w, 1)), weak_ref_alive(array_get(glob_wbig, 0)), glob_big.big0.v, ds_map_find_value(glob_m, "k").v, ds_priority_find_min(glob_p).v, ds_queue_tail(glob_q).v]
        push.v global.q
        call.i ds_queue_tail/1
        pushi.e -9
        push.v stack.v
        push.v global.p
        call.i ds_priority_find_min/1
        pushi.e -9
        push.v stack.v
        push.s "k"
        conv.s.v
        push.v global.m
        call.i ds_map_find_value/2
        pushi.e -9
        push.v stack.v
        push.v global.big
        pushi.e -9
        push.v stack.big0
        pushi.e -9
        push.v stack.v
        push.d 0.0
        conv.d.v
        push.v global.wbig
        call.i array_get/2
        call.i weak_ref_alive/1
        push.d 1.0
        conv.d.v
        push.v global.w
        call.i array_get/2
        call.i weak_ref_alive/1
        call.i @@NewVXLArray@@/6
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
