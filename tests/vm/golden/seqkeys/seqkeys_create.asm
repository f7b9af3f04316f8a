; Generated from seqkeys.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with seqkeys.mkjson-extra (the objects, the sequences and the layer) as its extra JSON
; seq_keys's instance track is read with keyframes at 20, 0, 10 (stretched, disabled) and again 10:
; the store keeps them in order and drops the second at 10. seq_short's only keyframe ends at 25.
; let t = sequence_get(asset_get_index("seq_keys")).tracks[0]
        push.s "seq_keys"
        conv.s.v
        call.i asset_get_index/1
        call.i sequence_get/1
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pop.v.v local.t
; let k = t.keyframes
        pushloc.v t
        pushi.e -9
        push.v stack.keyframes
        pop.v.v local.k
; show [array_length(k), array_get(k, 0).frame, array_get(k, 1).frame, array_get(k, 2).frame, array_get(k, 1).stretch, array_get(k, 1).disabled]
        push.d 1.0
        conv.d.v
        pushloc.v k
        call.i array_get/2
        pushi.e -9
        push.v stack.disabled
        push.d 1.0
        conv.d.v
        pushloc.v k
        call.i array_get/2
        pushi.e -9
        push.v stack.stretch
        push.d 2.0
        conv.d.v
        pushloc.v k
        call.i array_get/2
        pushi.e -9
        push.v stack.frame
        push.d 1.0
        conv.d.v
        pushloc.v k
        call.i array_get/2
        pushi.e -9
        push.v stack.frame
        push.d 0.0
        conv.d.v
        pushloc.v k
        call.i array_get/2
        pushi.e -9
        push.v stack.frame
        pushloc.v k
        call.i array_length/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; which object the track shows at each head: the stretched keyframe covers 10 up to 20; at the
; sequence's length the last keyframe is found when it ends there, nothing when it ends earlier
; let glob_el = layer_sequence_create("seqs", 0, 0, asset_get_index("seq_keys"))
        push.s "seq_keys"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "seqs"
        conv.s.v
        call.i layer_sequence_create/4
        pop.v.v global.el
; let glob_el2 = layer_sequence_create("seqs", 0, 0, asset_get_index("seq_short"))
        push.s "seq_short"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "seqs"
        conv.s.v
        call.i layer_sequence_create/4
        pop.v.v global.el2
; do layer_sequence_pause(glob_el)
        push.v global.el
        call.i layer_sequence_pause/1
        popz.v
; do layer_sequence_pause(glob_el2)
        push.v global.el2
        call.i layer_sequence_pause/1
        popz.v
; let glob_heads = [0, 9.9, 10, 19.9, 20, 29.9, 30]
        push.d 30.0
        conv.d.v
        push.d 29.9
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 19.9
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 9.9
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i @@NewVXLArray@@/7
        pop.v.v global.heads
; let glob_i = -1
        push.d -1.0
        conv.d.v
        pop.v.v global.i
