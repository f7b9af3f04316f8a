; Generated from seqnest.gold: each statement is the comment above its code.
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
; if node.sequenceID == glob_inner
        pushloc.v node
        pushi.e -9
        push.v stack.sequenceID
        push.v global.inner
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; show [glob_inst.headPosition, "seq_inner", node.activeTracks[0].posx]
        pushloc.v node
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.activeTracks[]
        pushi.e -9
        push.v stack.posx
        push.s "seq_inner"
        conv.s.v
        push.v global.inst
        pushi.e -9
        push.v stack.headPosition
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
if_end_1:
; if node.sequenceID != glob_inner
        pushloc.v node
        pushi.e -9
        push.v stack.sequenceID
        push.v global.inner
        set.v.v ne
        conv.b.v
        conv.v.b
        bf if_end_2
; show [glob_inst.headPosition, node.sequenceID]
        pushloc.v node
        pushi.e -9
        push.v stack.sequenceID
        push.v global.inst
        pushi.e -9
        push.v stack.headPosition
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
if_end_2:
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
        bf if_end_3
; do layer_sequence_headpos(glob_el, array_get(glob_heads, glob_i))
        push.v global.i
        push.v global.heads
        call.i array_get/2
        push.v global.el
        call.i layer_sequence_headpos/2
        popz.v
if_end_3:
; if glob_i == array_length(glob_heads)
        push.v global.i
        push.v global.heads
        call.i array_length/1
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
