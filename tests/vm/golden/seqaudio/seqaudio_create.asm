; Generated from seqaudio.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with seqaudio.mkjson-extra (the sound, the sequence and the layer) as its extra JSON
; seq_sound (40 frames, looping, 60 frames a second: one frame per game frame) has two audio tracks
; playing snd_a: "voice" over the keyframe [10, 30) with a gain effect (gain 0.25) and a low-pass
; effect (cutoff 30000, q 0.5) below it, and "whole" over the whole sequence. A line is shown when
; a track's voice changes: the track, the head, whether a voice plays, whether the last one is gone.
; let glob_el = layer_sequence_create("seqs", 0, 0, asset_get_index("seq_sound"))
        push.s "seq_sound"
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
; let glob_inst = layer_sequence_get_instance(glob_el)
        push.v global.el
        call.i layer_sequence_get_instance/1
        pop.v.v global.inst
; let glob_last = [-1, -1]
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pop.v.v global.last
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; the sub-tracks read back in reverse order of the data file
; let sq = sequence_get(asset_get_index("seq_sound"))
        push.s "seq_sound"
        conv.s.v
        call.i asset_get_index/1
        call.i sequence_get/1
        pop.v.v local.sq
; let t0 = sq.tracks[0]
        pushloc.v sq
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pop.v.v local.t0
; let t1 = sq.tracks[1]
        pushloc.v sq
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pop.v.v local.t1
; show [array_length(sq.tracks), t0.name, t1.name, array_length(t1.tracks), t1.tracks[0].name, t1.tracks[1].name]
        pushloc.v t1
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        pushloc.v t1
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        pushloc.v t1
        pushi.e -9
        push.v stack.tracks
        call.i array_length/1
        pushloc.v t1
        pushi.e -9
        push.v stack.name
        pushloc.v t0
        pushi.e -9
        push.v stack.name
        pushloc.v sq
        pushi.e -9
        push.v stack.tracks
        call.i array_length/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
