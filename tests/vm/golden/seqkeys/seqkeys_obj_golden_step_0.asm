; Generated from seqkeys.gold: each statement is the comment above its code.
; if glob_i >= 0
        push.v global.i
        push.d 0.0
        conv.d.v
        set.v.v ge
        conv.b.v
        conv.v.b
        bf if_end_0
; show [layer_sequence_get_instance(glob_el).headPosition, scr_name(layer_sequence_get_instance(glob_el).activeTracks[0]), scr_name(layer_sequence_get_instance(glob_el2).activeTracks[0])]
        push.v global.el2
        call.i layer_sequence_get_instance/1
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.activeTracks[]
        call.i scr_name/1
        push.v global.el
        call.i layer_sequence_get_instance/1
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.activeTracks[]
        call.i scr_name/1
        push.v global.el
        call.i layer_sequence_get_instance/1
        pushi.e -9
        push.v stack.headPosition
        call.i @@NewVXLArray@@/3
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
; do layer_sequence_headpos(glob_el2, array_get(glob_heads, glob_i))
        push.v global.i
        push.v global.heads
        call.i array_get/2
        push.v global.el2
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
; show [instance_number(asset_get_index("obj_a")), instance_number(asset_get_index("obj_b")), instance_number(asset_get_index("obj_c")), instance_number(asset_get_index("obj_d"))]
        push.s "obj_d"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        push.s "obj_c"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        push.s "obj_b"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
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
if_end_2:
