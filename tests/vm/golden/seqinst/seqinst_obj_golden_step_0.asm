; Generated from seqinst.gold: each statement is the comment above its code.
; if glob_i >= 0
        push.v global.i
        push.d 0.0
        conv.d.v
        set.v.v ge
        conv.b.v
        conv.v.b
        bf if_end_0
; let node = glob_inst.activeTracks[0]
        push.v global.inst
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.activeTracks[]
        pop.v.v local.node
; let a = instance_find(asset_get_index("obj_a"), 0)
        push.d 0.0
        conv.d.v
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_find/2
        pop.v.v local.a
; let b = instance_find(asset_get_index("obj_b"), 0)
        push.d 0.0
        conv.d.v
        push.s "obj_b"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_find/2
        pop.v.v local.b
; show [glob_inst.headPosition, node.instanceID == a, node.instanceID == b, node.instanceID, node.colormultiply]
        pushloc.v node
        pushi.e -9
        push.v stack.colormultiply
        pushloc.v node
        pushi.e -9
        push.v stack.instanceID
        pushloc.v node
        pushi.e -9
        push.v stack.instanceID
        pushloc.v b
        set.v.v eq
        conv.b.v
        pushloc.v node
        pushi.e -9
        push.v stack.instanceID
        pushloc.v a
        set.v.v eq
        conv.b.v
        push.v global.inst
        pushi.e -9
        push.v stack.headPosition
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show ["a", scr_of(asset_get_index("obj_a"))]
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i scr_of/1
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show ["b", scr_of(asset_get_index("obj_b"))]
        push.s "obj_b"
        conv.s.v
        call.i asset_get_index/1
        call.i scr_of/1
        push.s "b"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
if_end_0:
; let glob_i = glob_i + 1
        push.v global.i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.i
; if glob_i < array_length(glob_heads)
        push.v global.i
        push.v global.heads
        call.i array_length/1
        set.v.v lt
        conv.b.v
        conv.v.b
        bf if_end_1
; do layer_sequence_headpos(glob_el, array_get(glob_heads, glob_i))
        push.v global.i
        push.v global.heads
        call.i array_get/2
        push.v global.el
        call.i layer_sequence_headpos/2
        popz.v
if_end_1:
; if glob_i == array_length(glob_heads)
        push.v global.i
        push.v global.heads
        call.i array_length/1
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; show [instance_number(asset_get_index("obj_a")), instance_number(asset_get_index("obj_b"))]
        push.s "obj_b"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_2:
