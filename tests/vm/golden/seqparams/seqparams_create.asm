; Generated from seqparams.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with seqparams.mkjson-extra (the curve, the sequence and the layer) as its extra JSON
; seq_params has a group track whose parameter children pose its node: position (interpolated,
; keyframes at 0 and 10), rotation (held), scale (the first keyframe stretched to the second),
; image_blend (a colour held to frame 7, then blended), origin (a two-channel curve over 20 frames)
; and image_index (disabled). The paused element is moved to each head in turn; a line shows the
; node one frame later: head, posx, posy, rotation, scalex, scaley, xorigin, yorigin, imageindex
; and the colour multiply (alpha, red, green, blue) times 1000. A second line shows the colour add
; (blend_add has no keyframes), the three falloff values and the gain: its track "GAIN" (a keyframe
; [4, 6) at 0.5) came with parameter kind 0 from the data file and drives nothing until a script
; writes its name, which takes the kind from the name whatever its case.
; let glob_el = layer_sequence_create("seqs", 0, 0, asset_get_index("seq_params"))
        push.s "seq_params"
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
; let glob_heads = [5, 8.5, 10, 12, 0, 7.5]
        push.d 7.5
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 8.5
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i @@NewVXLArray@@/6
        pop.v.v global.heads
; let glob_i = -1
        push.d -1.0
        conv.d.v
        pop.v.v global.i
; let glob_gain = sequence_get(asset_get_index("seq_params")).tracks[0].tracks[0]
        push.s "seq_params"
        conv.s.v
        call.i asset_get_index/1
        call.i sequence_get/1
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pop.v.v global.gain
; show glob_gain.name
        push.v global.gain
        pushi.e -9
        push.v stack.name
        call.i show_debug_message/1
        popz.v
