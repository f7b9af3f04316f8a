; Generated from seqprops_track.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; a real track: type, name, parameter kind, traits (an int32), flags and link
; let t = sequence_track_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.t
; show [t.type, t.name, t.subType, t.traits, typeof(t.traits), t.visible, t.enabled, t.linked, t.linkedTrack, t.interpolation]
        pushloc.v t
        pushi.e -9
        push.v stack.interpolation
        pushloc.v t
        pushi.e -9
        push.v stack.linkedTrack
        pushloc.v t
        pushi.e -9
        push.v stack.linked
        pushloc.v t
        pushi.e -9
        push.v stack.enabled
        pushloc.v t
        pushi.e -9
        push.v stack.visible
        pushloc.v t
        pushi.e -9
        push.v stack.traits
        call.i typeof/1
        pushloc.v t
        pushi.e -9
        push.v stack.traits
        pushloc.v t
        pushi.e -9
        push.v stack.subType
        pushloc.v t
        pushi.e -9
        push.v stack.name
        pushloc.v t
        pushi.e -9
        push.v stack.type
        call.i @@NewVXLArray@@/10
        call.i show_debug_message/1
        popz.v
; set t.name = "position"
        push.s "position"
        conv.s.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.name
; set t.traits = 2.7
        push.d 2.7
        conv.d.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.traits
; show [t.name, t.subType, t.traits]
        pushloc.v t
        pushi.e -9
        push.v stack.traits
        pushloc.v t
        pushi.e -9
        push.v stack.subType
        pushloc.v t
        pushi.e -9
        push.v stack.name
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; set t.name = "no such parameter"
        push.s "no such parameter"
        conv.s.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.name
; show t.subType
        pushloc.v t
        pushi.e -9
        push.v stack.subType
        call.i show_debug_message/1
        popz.v
; try set t.type = 5
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.type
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
; try set t.linked = 1
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.linked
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
; try t.type[0]
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v t
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.type[]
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
; visible and enabled make and remove their tags; an unchanged state does nothing
; set t.enabled = False
        push.b false
        conv.b.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.enabled
; show [t.enabled, t.visible]
        pushloc.v t
        pushi.e -9
        push.v stack.visible
        pushloc.v t
        pushi.e -9
        push.v stack.enabled
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set t.enabled = False
        push.b false
        conv.b.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.enabled
; set t.visible = 0
        push.d 0.0
        conv.d.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.visible
; show [t.enabled, t.visible]
        pushloc.v t
        pushi.e -9
        push.v stack.visible
        pushloc.v t
        pushi.e -9
        push.v stack.enabled
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set t.enabled = True
        push.b true
        conv.b.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.enabled
; set t.visible = 1
        push.d 1.0
        conv.d.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.visible
; show [t.enabled, t.visible]
        pushloc.v t
        pushi.e -9
        push.v stack.visible
        pushloc.v t
        pushi.e -9
        push.v stack.enabled
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; interpolation: out of bounds leaves it unchanged
; set t.interpolation = 1
        push.d 1.0
        conv.d.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.interpolation
; set t.interpolation = 2
        push.d 2.0
        conv.d.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.interpolation
; set t.interpolation = -1
        push.d -1.0
        conv.d.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.interpolation
; show t.interpolation
        pushloc.v t
        pushi.e -9
        push.v stack.interpolation
        call.i show_debug_message/1
        popz.v
; sub-tracks keep the array's order on a track
; let g = sequence_track_new(11)
        push.d 11.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.g
; let a = sequence_track_new(11)
        push.d 11.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.a
; let b = sequence_track_new(11)
        push.d 11.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.b
; set a.name = "a"
        push.s "a"
        conv.s.v
        pushloc.v a
        pushi.e -9
        pop.v.v stack.name
; set b.name = "b"
        push.s "b"
        conv.s.v
        pushloc.v b
        pushi.e -9
        pop.v.v stack.name
; set g.tracks = [a, b]
        pushloc.v b
        pushloc.v a
        call.i @@NewVXLArray@@/2
        pushloc.v g
        pushi.e -9
        pop.v.v stack.tracks
; show [g.tracks[0].name, g.tracks[1].name, array_length(g.tracks)]
        pushloc.v g
        pushi.e -9
        push.v stack.tracks
        call.i array_length/1
        pushloc.v g
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        pushloc.v g
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try g.tracks[2]
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v g
        pushi.e -9
        push.d 2.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_3
try_catch_3:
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
try_done_3:
; refused: not a track, a repeat, the track itself, a track that holds it, a track of another list
; try set g.tracks = [a, 5]
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        pushloc.v a
        call.i @@NewVXLArray@@/2
        pushloc.v g
        pushi.e -9
        pop.v.v stack.tracks
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_4
try_catch_4:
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
try_done_4:
; try set g.tracks = [b, b]
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v b
        pushloc.v b
        call.i @@NewVXLArray@@/2
        pushloc.v g
        pushi.e -9
        pop.v.v stack.tracks
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_5
try_catch_5:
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
try_done_5:
; try set g.tracks = [g]
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v g
        call.i @@NewVXLArray@@/1
        pushloc.v g
        pushi.e -9
        pop.v.v stack.tracks
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_6
try_catch_6:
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
try_done_6:
; try set a.tracks = [g]
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v g
        call.i @@NewVXLArray@@/1
        pushloc.v a
        pushi.e -9
        pop.v.v stack.tracks
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_7
try_catch_7:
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
try_done_7:
; let h = sequence_track_new(11)
        push.d 11.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.h
; try set h.tracks = [a]
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v a
        call.i @@NewVXLArray@@/1
        pushloc.v h
        pushi.e -9
        pop.v.v stack.tracks
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_8
try_catch_8:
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
try_done_8:
; show [g.tracks[0].name, g.tracks[1].name, array_length(g.tracks), array_length(h.tracks)]
        pushloc.v h
        pushi.e -9
        push.v stack.tracks
        call.i array_length/1
        pushloc.v g
        pushi.e -9
        push.v stack.tracks
        call.i array_length/1
        pushloc.v g
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        pushloc.v g
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a track taken out of its list may go into another
; set g.tracks = [b]
        pushloc.v b
        call.i @@NewVXLArray@@/1
        pushloc.v g
        pushi.e -9
        pop.v.v stack.tracks
; set h.tracks = [a]
        pushloc.v a
        call.i @@NewVXLArray@@/1
        pushloc.v h
        pushi.e -9
        pop.v.v stack.tracks
; show [g.tracks[0].name, h.tracks[0].name]
        pushloc.v h
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        pushloc.v g
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try set a.tracks = [h]
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v h
        call.i @@NewVXLArray@@/1
        pushloc.v a
        pushi.e -9
        pop.v.v stack.tracks
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_9
try_catch_9:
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
try_done_9:
; keyframes: the track's store; element reads allowed; only keyframes of the track's kind
; let k0 = sequence_keyframe_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pop.v.v local.k0
; let k1 = sequence_keyframe_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pop.v.v local.k1
; set k0.frame = 5
        push.d 5.0
        conv.d.v
        pushloc.v k0
        pushi.e -9
        pop.v.v stack.frame
; set k1.frame = 1
        push.d 1.0
        conv.d.v
        pushloc.v k1
        pushi.e -9
        pop.v.v stack.frame
; set t.keyframes = [k0, k1]
        pushloc.v k1
        pushloc.v k0
        call.i @@NewVXLArray@@/2
        pushloc.v t
        pushi.e -9
        pop.v.v stack.keyframes
; show [t.keyframes[0].frame, t.keyframes[1].frame, array_length(t.keyframes)]
        pushloc.v t
        pushi.e -9
        push.v stack.keyframes
        call.i array_length/1
        pushloc.v t
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.keyframes[]
        pushi.e -9
        push.v stack.frame
        pushloc.v t
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.keyframes[]
        pushi.e -9
        push.v stack.frame
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try t.keyframes[2]
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v t
        pushi.e -9
        push.d 2.0
        conv.d.v
        conv.v.i
        push.v stack.keyframes[]
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_10
try_catch_10:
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
try_done_10:
; try set t.keyframes[0] = k0
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v k0
        pushloc.v t
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.keyframes[]
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_11
try_catch_11:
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
try_done_11:
; try set t.keyframes = [k0, sequence_keyframe_new(1)]
        push.i -1
        conv.i.v
        push.i &try_catch_12
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pushloc.v k0
        call.i @@NewVXLArray@@/2
        pushloc.v t
        pushi.e -9
        pop.v.v stack.keyframes
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_12
try_catch_12:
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
try_done_12:
; try set t.keyframes = [k0, 3]
        push.i -1
        conv.i.v
        push.i &try_catch_13
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        pushloc.v k0
        call.i @@NewVXLArray@@/2
        pushloc.v t
        pushi.e -9
        pop.v.v stack.keyframes
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_13
try_catch_13:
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
try_done_13:
; set t.keyframes = 7
        push.d 7.0
        conv.d.v
        pushloc.v t
        pushi.e -9
        pop.v.v stack.keyframes
; show array_length(t.keyframes)
        pushloc.v t
        pushi.e -9
        push.v stack.keyframes
        call.i array_length/1
        call.i show_debug_message/1
        popz.v
; a group track has no store
; show g.keyframes
        pushloc.v g
        pushi.e -9
        push.v stack.keyframes
        call.i show_debug_message/1
        popz.v
; try set g.keyframes = [k0]
        push.i -1
        conv.i.v
        push.i &try_catch_14
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v k0
        call.i @@NewVXLArray@@/1
        pushloc.v g
        pushi.e -9
        pop.v.v stack.keyframes
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_14
try_catch_14:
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
try_done_14:
; clip masks: mask and subject take tracks of their own type only
; let clip = sequence_track_new(8)
        push.d 8.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.clip
; show [clip.mask, clip.subject]
        pushloc.v clip
        pushi.e -9
        push.v stack.subject
        pushloc.v clip
        pushi.e -9
        push.v stack.mask
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try set clip.mask = sequence_track_new(1)
        push.i -1
        conv.i.v
        push.i &try_catch_15
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i sequence_track_new/1
        pushloc.v clip
        pushi.e -9
        pop.v.v stack.mask
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_15
try_catch_15:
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
try_done_15:
; try set clip.subject = sequence_track_new(9)
        push.i -1
        conv.i.v
        push.i &try_catch_16
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 9.0
        conv.d.v
        call.i sequence_track_new/1
        pushloc.v clip
        pushi.e -9
        pop.v.v stack.subject
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_16
try_catch_16:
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
try_done_16:
; try set clip.mask[0] = sequence_track_new(9)
        push.i -1
        conv.i.v
        push.i &try_catch_17
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 9.0
        conv.d.v
        call.i sequence_track_new/1
        pushloc.v clip
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.mask[]
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_17
try_catch_17:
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
try_done_17:
; let m1 = sequence_track_new(9)
        push.d 9.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.m1
; let m2 = sequence_track_new(9)
        push.d 9.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.m2
; let sub = sequence_track_new(10)
        push.d 10.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.sub
; set m1.name = "m1"
        push.s "m1"
        conv.s.v
        pushloc.v m1
        pushi.e -9
        pop.v.v stack.name
; set m2.name = "m2"
        push.s "m2"
        conv.s.v
        pushloc.v m2
        pushi.e -9
        pop.v.v stack.name
; set sub.name = "sub"
        push.s "sub"
        conv.s.v
        pushloc.v sub
        pushi.e -9
        pop.v.v stack.name
; set clip.mask = m1
        pushloc.v m1
        pushloc.v clip
        pushi.e -9
        pop.v.v stack.mask
; set clip.subject = sub
        pushloc.v sub
        pushloc.v clip
        pushi.e -9
        pop.v.v stack.subject
; show [clip.mask.name, clip.subject.name, clip.tracks[0].name, clip.tracks[1].name]
        pushloc.v clip
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        pushloc.v clip
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        pushloc.v clip
        pushi.e -9
        push.v stack.subject
        pushi.e -9
        push.v stack.name
        pushloc.v clip
        pushi.e -9
        push.v stack.mask
        pushi.e -9
        push.v stack.name
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; set clip.mask = m2
        pushloc.v m2
        pushloc.v clip
        pushi.e -9
        pop.v.v stack.mask
; show [clip.mask.name, clip.tracks[0].name, clip.tracks[1].name, array_length(clip.tracks)]
        pushloc.v clip
        pushi.e -9
        push.v stack.tracks
        call.i array_length/1
        pushloc.v clip
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        pushloc.v clip
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        pushloc.v clip
        pushi.e -9
        push.v stack.mask
        pushi.e -9
        push.v stack.name
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; set clip.mask = m2
        pushloc.v m2
        pushloc.v clip
        pushi.e -9
        pop.v.v stack.mask
; show array_length(clip.tracks)
        pushloc.v clip
        pushi.e -9
        push.v stack.tracks
        call.i array_length/1
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
