; Generated from seqevents.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with seqevents.mkjson-extra (the sequences and the layer) as its extra JSON
; seq_msg: 60 frames, looping, 1 frame per game frame; messages at 1, 10, 20 (three texts), 30, 58,
; 59; moments at 40 (scr_moment) and 41 (a function that does not exist); event methods from its
; event map. Its broadcast-message method is set through its variable.
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_spawned = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.spawned
; let glob_A = layer_sequence_create("seqs", 0, 0, "seq_msg")
        push.s "seq_msg"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "seqs"
        conv.s.v
        call.i layer_sequence_create/4
        pop.v.v global.A
; let glob_B = layer_sequence_create("seqs", 0, 0, "seq_msg")
        push.s "seq_msg"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "seqs"
        conv.s.v
        call.i layer_sequence_create/4
        pop.v.v global.B
; do variable_struct_set(sequence_get("seq_msg"), "event_broadcast_message", method(undefined, scr_seq_bcast))
        push.i @scr_seq_bcast
        conv.i.v
        call.i scr_undef/0
        call.i method/2
        push.s "event_broadcast_message"
        conv.s.v
        push.s "seq_msg"
        conv.s.v
        call.i sequence_get/1
        call.i variable_struct_set/3
        popz.v
; do variable_struct_set(sequence_get("seq_spawn"), "event_broadcast_message", method(undefined, scr_spawn_bcast))
        push.i @scr_spawn_bcast
        conv.i.v
        call.i scr_undef/0
        call.i method/2
        push.s "event_broadcast_message"
        conv.s.v
        push.s "seq_spawn"
        conv.s.v
        call.i sequence_get/1
        call.i variable_struct_set/3
        popz.v
; A jumps to 8 (nothing fires for a jump) and moves 20 frames a step; B is paused
; do layer_sequence_headpos(glob_A, 8)
        push.d 8.0
        conv.d.v
        push.v global.A
        call.i layer_sequence_headpos/2
        popz.v
; do layer_sequence_speedscale(glob_A, 20)
        push.d 20.0
        conv.d.v
        push.v global.A
        call.i layer_sequence_speedscale/2
        popz.v
; do layer_sequence_pause(glob_B)
        push.v global.B
        call.i layer_sequence_pause/1
        popz.v
; do instance_create_depth(0, 0, 0, asset_get_index("obj_listener"))
        push.s "obj_listener"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
; obj_anim shows spr_anim, whose own 4-frame looping sequence broadcasts "spin" at 2: a sprite event,
; delivered after the step events
; do instance_create_depth(0, 0, 0, asset_get_index("obj_anim"))
        push.s "obj_anim"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
; seq_show's graphic track shows spr_anim: its "spin" is a sprite event too, from the same frame
; let glob_D = layer_sequence_create("seqs", 0, 0, "seq_show")
        push.s "seq_show"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "seqs"
        conv.s.v
        call.i layer_sequence_create/4
        pop.v.v global.D
; show ["event_data outside a delivery", bltn_event_data]
        pushbltn.v event_data
        push.s "event_data outside a delivery"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
