; Generated from seqnest.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with seqnest.mkjson-extra (the sequences and the layer) as its extra JSON
; seq_outer's sequence track nests seq_inner (10 frames, looping, 2 frames per game frame) over the
; keyframes [10, 15) and [20, 28); seq_inner's group moves from x 0 at 0 to 100 at 10. A key is
; active while the head truncated to whole frames lies in its span; the nested head is the head's
; distance into the key times 2, wrapped into 0 .. 10. The paused element is moved to each head in
; turn; a line shows one frame later the head, the nested sequence's index, and the nested group's x.
; let glob_el = layer_sequence_create("seqs", 0, 0, asset_get_index("seq_outer"))
        push.s "seq_outer"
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
; do layer_sequence_pause(glob_el)
        push.v global.el
        call.i layer_sequence_pause/1
        popz.v
; let glob_inst = layer_sequence_get_instance(glob_el)
        push.v global.el
        call.i layer_sequence_get_instance/1
        pop.v.v global.inst
; let glob_heads = [9.5, 10, 12, 14.5, 14.99, 15, 19.9, 21.25, 26, 27.9, 28]
        push.d 28.0
        conv.d.v
        push.d 27.9
        conv.d.v
        push.d 26.0
        conv.d.v
        push.d 21.25
        conv.d.v
        push.d 19.9
        conv.d.v
        push.d 15.0
        conv.d.v
        push.d 14.99
        conv.d.v
        push.d 14.5
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 9.5
        conv.d.v
        call.i @@NewVXLArray@@/11
        pop.v.v global.heads
; let glob_i = -1
        push.d -1.0
        conv.d.v
        pop.v.v global.i
; let glob_inner = asset_get_index("seq_inner")
        push.s "seq_inner"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.inner
