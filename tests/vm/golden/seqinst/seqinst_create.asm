; Generated from seqinst.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with seqinst.mkjson-extra (the objects, the sequence and the layer) as its extra JSON
; seq_inst's instance track shows obj_a over [0, 10) and obj_b over [10, 20), nothing after; its
; children hold the position (3, 4), the scale (-1, 2), then (1, -1), then (2, 3), the rotation 30,
; then 0 from 10, and the blend 0x8000FFFF (alpha 128, red 255, green 255). The paused element at (100, 50) is moved to each head
; in turn; a line shows one frame later the head, the node's instance and colour multiply, and for each object whether
; it exists, its visibility, position, angle, scales, blend and alpha (times 1000). A mirrored
; transform whose angle differs from the node's rotation (scale -1, 2 at 30 degrees) turns by 180
; degrees and negates the x scale; one whose angle matches it (scale 1, -1 at 0) negates the y scale.
; Instances of inactive keyframes stay, hidden and no longer posed.
; let glob_el = layer_sequence_create("seqs", 100, 50, asset_get_index("seq_inst"))
        push.s "seq_inst"
        conv.s.v
        call.i asset_get_index/1
        push.d 50.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.s "seqs"
        conv.s.v
        call.i layer_sequence_create/4
        pop.v.v global.el
; do layer_sequence_pause(glob_el)
        push.v global.el
        call.i layer_sequence_pause/1
        popz.v
; let glob_inst = layer_sequence_get_instance(glob_el)
        push.v global.el
        call.i layer_sequence_get_instance/1
        pop.v.v global.inst
; let glob_heads = [5, 15, 25, 2]
        push.d 2.0
        conv.d.v
        push.d 25.0
        conv.d.v
        push.d 15.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i @@NewVXLArray@@/4
        pop.v.v global.heads
; let glob_i = -1
        push.d -1.0
        conv.d.v
        pop.v.v global.i
