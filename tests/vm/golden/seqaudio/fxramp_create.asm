; Generated from fxramp.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with fxramp.mkjson-extra (the sound, the sequence and the layer) as its extra JSON
; seq_fx plays snd_a over its whole length on an audio track with two effect children: a bitcrusher
; whose keyframes at 10 and 20 set bypass 1 then 0, factor 50 then 61 and mix 0.2 then 0.4 (gain
; has no key), and the bus track, whose keyframe at 10 sets the bus gain to 0.5. The element stands
; still (speed scale 0) and is moved to each head in turn; a line shows one frame later the head,
; the bitcrusher's bypass, gain, factor and mix (times 1000), and the bus's gain. Before its first
; keyframe a row ramps from the parameter's default (bypass excepted, whole numbers rounded down);
; a row of one sample holds the default up to it.
; let glob_el = layer_sequence_create("seqs", 0, 0, asset_get_index("seq_fx"))
        push.s "seq_fx"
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
; do layer_sequence_speedscale(glob_el, 0)
        push.d 0.0
        conv.d.v
        push.v global.el
        call.i layer_sequence_speedscale/2
        popz.v
; let glob_inst = layer_sequence_get_instance(glob_el)
        push.v global.el
        call.i layer_sequence_get_instance/1
        pop.v.v global.inst
; let glob_heads = [5, 2.5, 0, 10, 15, 17.5, 25]
        push.d 25.0
        conv.d.v
        push.d 17.5
        conv.d.v
        push.d 15.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.5
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i @@NewVXLArray@@/7
        pop.v.v global.heads
; let glob_i = -1
        push.d -1.0
        conv.d.v
        pop.v.v global.i
