; Generated from gc_roots.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; structs that only data structures, methods and nested members hold survive a collection
; let glob_l = ds_list_create()
        call.i ds_list_create/0
        pop.v.v global.l
; do ds_list_add(glob_l, struct("v", 1))
        push.d 1.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.l
        call.i ds_list_add/2
        popz.v
; let glob_m = ds_map_create()
        call.i ds_map_create/0
        pop.v.v global.m
; do ds_map_add(glob_m, "k", struct("v", 2))
        push.d 2.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.s "k"
        conv.s.v
        push.v global.m
        call.i ds_map_add/3
        popz.v
; let glob_g = ds_grid_create(2, 2)
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v global.g
; do ds_grid_set(glob_g, 1, 1, struct("v", 3))
        push.d 3.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v global.g
        call.i ds_grid_set/4
        popz.v
; let glob_q = ds_queue_create()
        call.i ds_queue_create/0
        pop.v.v global.q
; do ds_queue_enqueue(glob_q, struct("v", 4))
        push.d 4.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.q
        call.i ds_queue_enqueue/2
        popz.v
; let glob_s = ds_stack_create()
        call.i ds_stack_create/0
        pop.v.v global.s
; do ds_stack_push(glob_s, struct("v", 5))
        push.d 5.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.s
        call.i ds_stack_push/2
        popz.v
; let glob_p = ds_priority_create()
        call.i ds_priority_create/0
        pop.v.v global.p
; do ds_priority_add(glob_p, struct("v", 6), 1)
        push.d 1.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.p
        call.i ds_priority_add/3
        popz.v
; let glob_meth = method(struct("v", 7), scr_get)
        push.i @scr_get
        conv.i.v
        push.d 7.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        call.i method/2
        pop.v.v global.meth
; let glob_nest = struct("arr", [struct("v", 8)])
        push.d 8.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        call.i @@NewVXLArray@@/1
        push.s "arr"
        conv.s.v
        call.i @@NewObject@@/2
        pop.v.v global.nest
; let glob_w = [weak_ref_create(ds_list_find_value(glob_l, 0)), weak_ref_create(ds_map_find_value(glob_m, "k")), weak_ref_create(ds_grid_get(glob_g, 1, 1)), weak_ref_create(ds_queue_head(glob_q)), weak_ref_create(ds_stack_top(glob_s)), weak_ref_create(ds_priority_find_min(glob_p)), weak_ref_create(method_get_self(glob_meth)), weak_ref_create(glob_nest.arr[0])]
        push.v global.nest
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.arr[]
        call.i weak_ref_create/1
        push.v global.meth
        call.i method_get_self/1
        call.i weak_ref_create/1
        push.v global.p
        call.i ds_priority_find_min/1
        call.i weak_ref_create/1
        push.v global.s
        call.i ds_stack_top/1
        call.i weak_ref_create/1
        push.v global.q
        call.i ds_queue_head/1
        call.i weak_ref_create/1
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v global.g
        call.i ds_grid_get/3
        call.i weak_ref_create/1
        push.s "k"
        conv.s.v
        push.v global.m
        call.i ds_map_find_value/2
        call.i weak_ref_create/1
        push.d 0.0
        conv.d.v
        push.v global.l
        call.i ds_list_find_value/2
        call.i weak_ref_create/1
        call.i @@NewVXLArray@@/8
        pop.v.v global.w
; a struct whose map grows well past its first table, each member a struct of its own
; let glob_big = struct()
        call.i @@NewObject@@/0
        pop.v.v global.big
; for i 40
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_0:
        pushloc.v i
        push.d 40.0
        conv.d.v
        set.v.v lt
        bf for_end_0
; do variable_struct_set(glob_big, "big" + string(i), struct("v", i))
        pushloc.v i
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.s "big"
        conv.s.v
        pushloc.v i
        call.i string/1
        add.v.v
        push.v global.big
        call.i variable_struct_set/3
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_0
for_end_0:
; let glob_wbig = [weak_ref_create(variable_struct_get(glob_big, "big0")), weak_ref_create(variable_struct_get(glob_big, "big39"))]
        push.s "big39"
        conv.s.v
        push.v global.big
        call.i variable_struct_get/2
        call.i weak_ref_create/1
        push.s "big0"
        conv.s.v
        push.v global.big
        call.i variable_struct_get/2
        call.i weak_ref_create/1
        call.i @@NewVXLArray@@/2
        pop.v.v global.wbig
; members removed by the callback before their turn are passed over
; let glob_fe = struct("fe_a", 1, "fe_b", 2, "fe_c", 3)
        push.d 3.0
        conv.d.v
        push.s "fe_c"
        conv.s.v
        push.d 2.0
        conv.d.v
        push.s "fe_b"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.s "fe_a"
        conv.s.v
        call.i @@NewObject@@/6
        pop.v.v global.fe
; let glob_seen = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.seen
; do struct_foreach(glob_fe, scr_drop)
        push.i @scr_drop
        conv.i.v
        push.v global.fe
        call.i struct_foreach/2
        popz.v
; show [glob_seen, struct_names_count(glob_fe), struct_get_names(glob_fe)]
        push.v global.fe
        call.i struct_get_names/1
        push.v global.fe
        call.i struct_names_count/1
        push.v global.seen
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
; do gc_collect()
        call.i gc_collect/0
        popz.v
