; Generated from seqplay.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; show [glob_f, scr_state(array_get(glob_els, 0)), scr_state(array_get(glob_els, 1)), scr_state(array_get(glob_els, 2))]
        push.d 2.0
        conv.d.v
        push.v global.els
        call.i array_get/2
        call.i scr_state/1
        push.d 1.0
        conv.d.v
        push.v global.els
        call.i array_get/2
        call.i scr_state/1
        push.d 0.0
        conv.d.v
        push.v global.els
        call.i array_get/2
        call.i scr_state/1
        push.v global.f
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; if glob_f == 5
        push.v global.f
        push.d 5.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; let e = layer_sequence_create("seqs", 0, 0, asset_get_index("seq_once"))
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
        pop.v.v local.e
; do layer_sequence_headpos(e, 5)
        push.d 5.0
        conv.d.v
        pushloc.v e
        call.i layer_sequence_headpos/2
        popz.v
; do layer_sequence_speedscale(e, -1)
        push.d -1.0
        conv.d.v
        pushloc.v e
        call.i layer_sequence_speedscale/2
        popz.v
; do array_push(glob_els, e)
        pushloc.v e
        push.v global.els
        call.i array_push/2
        popz.v
; let e = layer_sequence_create("seqs", 0, 0, asset_get_index("seq_once"))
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
        pop.v.v local.e
; do layer_sequence_headpos(e, 5)
        push.d 5.0
        conv.d.v
        pushloc.v e
        call.i layer_sequence_headpos/2
        popz.v
; do layer_sequence_headdir(e, -1)
        push.d -1.0
        conv.d.v
        pushloc.v e
        call.i layer_sequence_headdir/2
        popz.v
; do array_push(glob_els, e)
        pushloc.v e
        push.v global.els
        call.i array_push/2
        popz.v
if_end_0:
; if glob_f > 5
        push.v global.f
        push.d 5.0
        conv.d.v
        set.v.v gt
        conv.b.v
        conv.v.b
        bf if_end_1
; show ["backwards", scr_state(array_get(glob_els, 3)), scr_state(array_get(glob_els, 4))]
        push.d 4.0
        conv.d.v
        push.v global.els
        call.i array_get/2
        call.i scr_state/1
        push.d 3.0
        conv.d.v
        push.v global.els
        call.i array_get/2
        call.i scr_state/1
        push.s "backwards"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
if_end_1:
; a finished element plays again from the start
; if glob_f == 9
        push.v global.f
        push.d 9.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; do layer_sequence_play(array_get(glob_els, 0))
        push.d 0.0
        conv.d.v
        push.v global.els
        call.i array_get/2
        call.i layer_sequence_play/1
        popz.v
if_end_2:
; if glob_f == 12
        push.v global.f
        push.d 12.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_3:
