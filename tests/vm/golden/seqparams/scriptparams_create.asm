; Generated from scriptparams.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden_room": {"layers": [{"name": "inst", "type": "instances", "depth": 0}]}}
; a sequence made by script, played paused by an element: a group track whose children are
; rotation (one keyframe at 5 of length 0, value 45: held before and after it), position (its
; keyframes written in the order 10 (value 100), 0 (value 0): the store keeps that order), an
; image_blend colour blended from opaque black at 0 to clear white at 10, and scale (a keyframe
; over 0..10 with a curve made at run time, rising 0 to 100; its last point is moved between frames)
; let s = sequence_create()
        call.i sequence_create/0
        pop.v.v local.s
; set s.length = 20
        push.d 20.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.length
; let g = sequence_track_new(11)
        push.d 11.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.g
; let rt = sequence_track_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.rt
; set rt.name = "rotation"
        push.s "rotation"
        conv.s.v
        pushloc.v rt
        pushi.e -9
        pop.v.v stack.name
; let k = sequence_keyframe_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pop.v.v local.k
; set k.frame = 5
        push.d 5.0
        conv.d.v
        pushloc.v k
        pushi.e -9
        pop.v.v stack.frame
; set k.length = 0
        push.d 0.0
        conv.d.v
        pushloc.v k
        pushi.e -9
        pop.v.v stack.length
; let kd = sequence_keyframedata_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.kd
; set kd.channel = 0
        push.d 0.0
        conv.d.v
        pushloc.v kd
        pushi.e -9
        pop.v.v stack.channel
; set kd.value = 45
        push.d 45.0
        conv.d.v
        pushloc.v kd
        pushi.e -9
        pop.v.v stack.value
; set k.channels = [kd]
        pushloc.v kd
        call.i @@NewVXLArray@@/1
        pushloc.v k
        pushi.e -9
        pop.v.v stack.channels
; set rt.keyframes = [k]
        pushloc.v k
        call.i @@NewVXLArray@@/1
        pushloc.v rt
        pushi.e -9
        pop.v.v stack.keyframes
; let px = sequence_track_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.px
; set px.name = "position"
        push.s "position"
        conv.s.v
        pushloc.v px
        pushi.e -9
        pop.v.v stack.name
; set px.interpolation = 1
        push.d 1.0
        conv.d.v
        pushloc.v px
        pushi.e -9
        pop.v.v stack.interpolation
; let ka = sequence_keyframe_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pop.v.v local.ka
; set ka.frame = 10
        push.d 10.0
        conv.d.v
        pushloc.v ka
        pushi.e -9
        pop.v.v stack.frame
; set ka.length = 1
        push.d 1.0
        conv.d.v
        pushloc.v ka
        pushi.e -9
        pop.v.v stack.length
; let da = sequence_keyframedata_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.da
; set da.channel = 0
        push.d 0.0
        conv.d.v
        pushloc.v da
        pushi.e -9
        pop.v.v stack.channel
; set da.value = 100
        push.d 100.0
        conv.d.v
        pushloc.v da
        pushi.e -9
        pop.v.v stack.value
; set ka.channels = [da]
        pushloc.v da
        call.i @@NewVXLArray@@/1
        pushloc.v ka
        pushi.e -9
        pop.v.v stack.channels
; let kb = sequence_keyframe_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pop.v.v local.kb
; set kb.frame = 0
        push.d 0.0
        conv.d.v
        pushloc.v kb
        pushi.e -9
        pop.v.v stack.frame
; set kb.length = 1
        push.d 1.0
        conv.d.v
        pushloc.v kb
        pushi.e -9
        pop.v.v stack.length
; let db = sequence_keyframedata_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.db
; set db.channel = 0
        push.d 0.0
        conv.d.v
        pushloc.v db
        pushi.e -9
        pop.v.v stack.channel
; set db.value = 0
        push.d 0.0
        conv.d.v
        pushloc.v db
        pushi.e -9
        pop.v.v stack.value
; set kb.channels = [db]
        pushloc.v db
        call.i @@NewVXLArray@@/1
        pushloc.v kb
        pushi.e -9
        pop.v.v stack.channels
; set px.keyframes = [ka, kb]
        pushloc.v kb
        pushloc.v ka
        call.i @@NewVXLArray@@/2
        pushloc.v px
        pushi.e -9
        pop.v.v stack.keyframes
; show [px.keyframes[0].frame, px.keyframes[1].frame]
        pushloc.v px
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.keyframes[]
        pushi.e -9
        push.v stack.frame
        pushloc.v px
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.keyframes[]
        pushi.e -9
        push.v stack.frame
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let ct = sequence_track_new(4)
        push.d 4.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.ct
; set ct.name = "image_blend"
        push.s "image_blend"
        conv.s.v
        pushloc.v ct
        pushi.e -9
        pop.v.v stack.name
; set ct.interpolation = 1
        push.d 1.0
        conv.d.v
        pushloc.v ct
        pushi.e -9
        pop.v.v stack.interpolation
; let c0 = sequence_keyframe_new(4)
        push.d 4.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pop.v.v local.c0
; set c0.frame = 0
        push.d 0.0
        conv.d.v
        pushloc.v c0
        pushi.e -9
        pop.v.v stack.frame
; set c0.length = 1
        push.d 1.0
        conv.d.v
        pushloc.v c0
        pushi.e -9
        pop.v.v stack.length
; let cd0 = sequence_keyframedata_new(4)
        push.d 4.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.cd0
; set cd0.colour = [1, 0, 0, 0]
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/4
        pushloc.v cd0
        pushi.e -9
        pop.v.v stack.colour
; set c0.channels = [cd0]
        pushloc.v cd0
        call.i @@NewVXLArray@@/1
        pushloc.v c0
        pushi.e -9
        pop.v.v stack.channels
; let c1 = sequence_keyframe_new(4)
        push.d 4.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pop.v.v local.c1
; set c1.frame = 10
        push.d 10.0
        conv.d.v
        pushloc.v c1
        pushi.e -9
        pop.v.v stack.frame
; set c1.length = 1
        push.d 1.0
        conv.d.v
        pushloc.v c1
        pushi.e -9
        pop.v.v stack.length
; let cd1 = sequence_keyframedata_new(4)
        push.d 4.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.cd1
; set cd1.colour = [0, 1, 1, 1]
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i @@NewVXLArray@@/4
        pushloc.v cd1
        pushi.e -9
        pop.v.v stack.colour
; set c1.channels = [cd1]
        pushloc.v cd1
        call.i @@NewVXLArray@@/1
        pushloc.v c1
        pushi.e -9
        pop.v.v stack.channels
; set ct.keyframes = [c0, c1]
        pushloc.v c1
        pushloc.v c0
        call.i @@NewVXLArray@@/2
        pushloc.v ct
        pushi.e -9
        pop.v.v stack.keyframes
; let sc = sequence_track_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.sc
; set sc.name = "scale"
        push.s "scale"
        conv.s.v
        pushloc.v sc
        pushi.e -9
        pop.v.v stack.name
; set sc.interpolation = 1
        push.d 1.0
        conv.d.v
        pushloc.v sc
        pushi.e -9
        pop.v.v stack.interpolation
; let ks = sequence_keyframe_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pop.v.v local.ks
; set ks.frame = 0
        push.d 0.0
        conv.d.v
        pushloc.v ks
        pushi.e -9
        pop.v.v stack.frame
; set ks.length = 10
        push.d 10.0
        conv.d.v
        pushloc.v ks
        pushi.e -9
        pop.v.v stack.length
; let ds = sequence_keyframedata_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.ds
; set ds.channel = 0
        push.d 0.0
        conv.d.v
        pushloc.v ds
        pushi.e -9
        pop.v.v stack.channel
; let c = animcurve_create()
        call.i animcurve_create/0
        pop.v.v local.c
; let ch = animcurve_channel_new()
        call.i animcurve_channel_new/0
        pop.v.v local.ch
; let p0 = animcurve_point_new()
        call.i animcurve_point_new/0
        pop.v.v local.p0
; let p1 = animcurve_point_new()
        call.i animcurve_point_new/0
        pop.v.v local.p1
; set p1.posx = 1
        push.d 1.0
        conv.d.v
        pushloc.v p1
        pushi.e -9
        pop.v.v stack.posx
; set p1.value = 100
        push.d 100.0
        conv.d.v
        pushloc.v p1
        pushi.e -9
        pop.v.v stack.value
; set ch.points = [p0, p1]
        pushloc.v p1
        pushloc.v p0
        call.i @@NewVXLArray@@/2
        pushloc.v ch
        pushi.e -9
        pop.v.v stack.points
; set c.channels = [ch]
        pushloc.v ch
        call.i @@NewVXLArray@@/1
        pushloc.v c
        pushi.e -9
        pop.v.v stack.channels
; set ds.curve = c
        pushloc.v c
        pushloc.v ds
        pushi.e -9
        pop.v.v stack.curve
; set ks.channels = [ds]
        pushloc.v ds
        call.i @@NewVXLArray@@/1
        pushloc.v ks
        pushi.e -9
        pop.v.v stack.channels
; set sc.keyframes = [ks]
        pushloc.v ks
        call.i @@NewVXLArray@@/1
        pushloc.v sc
        pushi.e -9
        pop.v.v stack.keyframes
; set g.tracks = [rt, px, ct, sc]
        pushloc.v sc
        pushloc.v ct
        pushloc.v px
        pushloc.v rt
        call.i @@NewVXLArray@@/4
        pushloc.v g
        pushi.e -9
        pop.v.v stack.tracks
; set s.tracks = [g]
        pushloc.v g
        call.i @@NewVXLArray@@/1
        pushloc.v s
        pushi.e -9
        pop.v.v stack.tracks
; let glob_el = layer_sequence_create("inst", 0, 0, s)
        pushloc.v s
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "inst"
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
; let glob_p1 = p1
        pushloc.v p1
        pop.v.v global.p1
; each line: head, rotation, posx, colour multiply (alpha, red, green, blue) times 1000, scalex
; let glob_heads = [0, 2.5, 5, 7.5, 10, 15, 5]
        push.d 5.0
        conv.d.v
        push.d 15.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 7.5
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 2.5
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i @@NewVXLArray@@/7
        pop.v.v global.heads
; let glob_i = -1
        push.d -1.0
        conv.d.v
        pop.v.v global.i
