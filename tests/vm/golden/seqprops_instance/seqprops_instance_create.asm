; Generated from seqprops_instance.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden_room": {"layers": [{"name": "inst", "type": "instances", "depth": 0}]}}
; a script-made sequence shown by an element of the room: a group track and a text track
; let s = sequence_create()
        call.i sequence_create/0
        pop.v.v local.s
; set s.length = 30
        push.d 30.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.length
; set s.loopmode = 1
        push.d 1.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.loopmode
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
; set g.name = "grp"
        push.s "grp"
        conv.s.v
        pushloc.v g
        pushi.e -9
        pop.v.v stack.name
; set t.name = "txt"
        push.s "txt"
        conv.s.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.name
; set s.tracks = [t, g]
        pushloc.v g
        pushloc.v t
        call.i @@NewVXLArray@@/2
        pushloc.v s
        pushi.e -9
        pop.v.v stack.tracks
; let glob_el = layer_sequence_create("inst", 10, 20, s)
        pushloc.v s
        push.d 20.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.s "inst"
        conv.s.v
        call.i layer_sequence_create/4
        pop.v.v global.el
; let glob_inst = layer_sequence_get_instance(glob_el)
        push.v global.el
        call.i layer_sequence_get_instance/1
        pop.v.v global.inst
; let i = glob_inst
        push.v global.inst
        pop.v.v local.i
; show [i.sequence == s, i.headPosition, i.headDirection, i.speedScale, i.volume, i.paused, i.finished]
        pushloc.v i
        pushi.e -9
        push.v stack.finished
        pushloc.v i
        pushi.e -9
        push.v stack.paused
        pushloc.v i
        pushi.e -9
        push.v stack.volume
        pushloc.v i
        pushi.e -9
        push.v stack.speedScale
        pushloc.v i
        pushi.e -9
        push.v stack.headDirection
        pushloc.v i
        pushi.e -9
        push.v stack.headPosition
        pushloc.v i
        pushi.e -9
        push.v stack.sequence
        pushloc.v s
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [i.elementID == glob_el, i.async_load, i.event_data, i.activeTracks]
        pushloc.v i
        pushi.e -9
        push.v stack.activeTracks
        pushloc.v i
        pushi.e -9
        push.v stack.event_data
        pushloc.v i
        pushi.e -9
        push.v stack.async_load
        pushloc.v i
        pushi.e -9
        push.v stack.elementID
        push.v global.el
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; headPosition clamps to 0 .. length and also sets the previous position
; set i.headPosition = -5
        push.d -5.0
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.headPosition
; show i.headPosition
        pushloc.v i
        pushi.e -9
        push.v stack.headPosition
        call.i show_debug_message/1
        popz.v
; set i.headPosition = 99
        push.d 99.0
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.headPosition
; show i.headPosition
        pushloc.v i
        pushi.e -9
        push.v stack.headPosition
        call.i show_debug_message/1
        popz.v
; set i.headPosition = 12.5
        push.d 12.5
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.headPosition
; headDirection keeps only the sign; 0 keeps the direction
; set i.headDirection = -0.25
        push.d -0.25
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.headDirection
; show i.headDirection
        pushloc.v i
        pushi.e -9
        push.v stack.headDirection
        call.i show_debug_message/1
        popz.v
; set i.headDirection = 0
        push.d 0.0
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.headDirection
; show i.headDirection
        pushloc.v i
        pushi.e -9
        push.v stack.headDirection
        call.i show_debug_message/1
        popz.v
; set i.headDirection = 7
        push.d 7.0
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.headDirection
; show i.headDirection
        pushloc.v i
        pushi.e -9
        push.v stack.headDirection
        call.i show_debug_message/1
        popz.v
; set i.speedScale = -2
        push.d -2.0
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.speedScale
; set i.volume = -1
        push.d -1.0
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.volume
; show [i.speedScale, i.volume]
        pushloc.v i
        pushi.e -9
        push.v stack.volume
        pushloc.v i
        pushi.e -9
        push.v stack.speedScale
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set i.speedScale = 0
        push.d 0.0
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.speedScale
; set i.volume = 0.75
        push.d 0.75
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.volume
; show [i.speedScale, i.volume]
        pushloc.v i
        pushi.e -9
        push.v stack.volume
        pushloc.v i
        pushi.e -9
        push.v stack.speedScale
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try set i.paused = 1
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.paused
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_0
try_catch_0:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_0:
; try set i.elementID = 3
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.elementID
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_1
try_catch_1:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_1:
; try i.headPosition[0]
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v i
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.headPosition[]
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_2
try_catch_2:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_2:
; sequence: a number naming no sequence and objects that are not sequences keep the old one
; set i.sequence = 55
        push.d 55.0
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.sequence
; set i.sequence = g
        pushloc.v g
        pushloc.v i
        pushi.e -9
        pop.v.v stack.sequence
; show i.sequence == s
        pushloc.v i
        pushi.e -9
        push.v stack.sequence
        pushloc.v s
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
