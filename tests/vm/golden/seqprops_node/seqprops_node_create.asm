; Generated from seqprops_node.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden_room": {"layers": [{"name": "inst", "type": "instances", "depth": 0}]}}
; the nodes of a group track and a text track, read two frames after the element was made
; let s = sequence_create()
        call.i sequence_create/0
        pop.v.v local.s
; set s.length = 30
        push.d 30.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.length
; let g = sequence_track_new(11)
        push.d 11.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.g
; let t = sequence_track_new(17)
        push.d 17.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.t
; set s.tracks = [t, g]
        pushloc.v g
        pushloc.v t
        call.i @@NewVXLArray@@/2
        pushloc.v s
        pushi.e -9
        pop.v.v stack.tracks
; let glob_inst = layer_sequence_get_instance(layer_sequence_create("inst", 10, 20, s))
        pushloc.v s
        push.d 20.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.s "inst"
        conv.s.v
        call.i layer_sequence_create/4
        call.i layer_sequence_get_instance/1
        pop.v.v global.inst
; let glob_t = t
        pushloc.v t
        pop.v.v global.t
; let glob_g = g
        pushloc.v g
        pop.v.v global.g
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
