; Generated from seqplay.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with seqplay.mkjson-extra (the sequences and the layer) as its extra JSON
; three empty sequences of 10 frames, 3 frames per game frame: played once, looping, ping-pong. A
; line per frame shows each element's head, direction and finished flag. From frame 6 a fourth
; element plays seq_once backwards by a negative speed scale (its direction stays 1, so reaching 0
; does not finish it) and a fifth by direction -1 (which finishes it at 0).
; let glob_els = [layer_sequence_create("seqs", 0, 0, asset_get_index("seq_once")), layer_sequence_create("seqs", 0, 0, asset_get_index("seq_loop")), layer_sequence_create("seqs", 0, 0, asset_get_index("seq_pong"))]
        push.s "seq_pong"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "seqs"
        conv.s.v
        call.i layer_sequence_create/4
        push.s "seq_loop"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "seqs"
        conv.s.v
        call.i layer_sequence_create/4
        push.s "seq_once"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "seqs"
        conv.s.v
        call.i layer_sequence_create/4
        call.i @@NewVXLArray@@/3
        pop.v.v global.els
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
