; Generated from emitgain.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with emitgain.mkjson-extra (the sound, the sequence and the layer) as its extra JSON
; seq_emit (volume 0.8) plays snd_a on an audio track whose children set gain 0.5, pitch 1.5 and
; position (7, 9); the element stands at (100, 50). The key's emitter takes the gain times the
; instance's and the sequence's volumes, the pitch, and the track's place in the room.
; let glob_el = layer_sequence_create("seqs", 100, 50, asset_get_index("seq_emit"))
        push.s "seq_emit"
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
; let glob_inst = layer_sequence_get_instance(glob_el)
        push.v global.el
        call.i layer_sequence_get_instance/1
        pop.v.v global.inst
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
