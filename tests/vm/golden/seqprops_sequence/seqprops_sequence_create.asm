; Generated from seqprops_sequence.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; a new sequence: its scalar properties, and its two event stores empty
; let s = sequence_create()
        call.i sequence_create/0
        pop.v.v local.s
; show [s.name, s.loopmode, s.playbackSpeed, s.playbackSpeedType, s.length, s.xorigin, s.yorigin, s.volume]
        pushloc.v s
        pushi.e -9
        push.v stack.volume
        pushloc.v s
        pushi.e -9
        push.v stack.yorigin
        pushloc.v s
        pushi.e -9
        push.v stack.xorigin
        pushloc.v s
        pushi.e -9
        push.v stack.length
        pushloc.v s
        pushi.e -9
        push.v stack.playbackSpeedType
        pushloc.v s
        pushi.e -9
        push.v stack.playbackSpeed
        pushloc.v s
        pushi.e -9
        push.v stack.loopmode
        pushloc.v s
        pushi.e -9
        push.v stack.name
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; show [s.messageEventKeyframes, s.momentKeyframes, s.tracks]
        pushloc.v s
        pushi.e -9
        push.v stack.tracks
        pushloc.v s
        pushi.e -9
        push.v stack.momentKeyframes
        pushloc.v s
        pushi.e -9
        push.v stack.messageEventKeyframes
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; set s.name = "seq_walk"
        push.s "seq_walk"
        conv.s.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.name
; set s.playbackSpeed = 12.5
        push.d 12.5
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.playbackSpeed
; set s.xorigin = 3.25
        push.d 3.25
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.xorigin
; set s.yorigin = -7
        push.d -7.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.yorigin
; show [s.name, s.playbackSpeed, s.xorigin, s.yorigin]
        pushloc.v s
        pushi.e -9
        push.v stack.yorigin
        pushloc.v s
        pushi.e -9
        push.v stack.xorigin
        pushloc.v s
        pushi.e -9
        push.v stack.playbackSpeed
        pushloc.v s
        pushi.e -9
        push.v stack.name
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; enumerations: out-of-bounds values print a line and change nothing; reals truncate
; set s.loopmode = 3
        push.d 3.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.loopmode
; set s.loopmode = -1
        push.d -1.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.loopmode
; show s.loopmode
        pushloc.v s
        pushi.e -9
        push.v stack.loopmode
        call.i show_debug_message/1
        popz.v
; set s.loopmode = 2.9
        push.d 2.9
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.loopmode
; show s.loopmode
        pushloc.v s
        pushi.e -9
        push.v stack.loopmode
        call.i show_debug_message/1
        popz.v
; set s.playbackSpeedType = 2
        push.d 2.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.playbackSpeedType
; show s.playbackSpeedType
        pushloc.v s
        pushi.e -9
        push.v stack.playbackSpeedType
        call.i show_debug_message/1
        popz.v
; set s.playbackSpeedType = 1
        push.d 1.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.playbackSpeedType
; show s.playbackSpeedType
        pushloc.v s
        pushi.e -9
        push.v stack.playbackSpeedType
        call.i show_debug_message/1
        popz.v
; length and volume are clamped at 0 from below
; set s.length = -3
        push.d -3.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.length
; set s.volume = -1
        push.d -1.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.volume
; show [s.length, s.volume]
        pushloc.v s
        pushi.e -9
        push.v stack.volume
        pushloc.v s
        pushi.e -9
        push.v stack.length
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set s.length = 60
        push.d 60.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.length
; set s.volume = 0.5
        push.d 0.5
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.volume
; show [s.length, s.volume]
        pushloc.v s
        pushi.e -9
        push.v stack.volume
        pushloc.v s
        pushi.e -9
        push.v stack.length
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; element access on a scalar property
; try s.name[0]
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v s
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.name[]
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
; try set s.name[0] = "x"
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        pushloc.v s
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.name[]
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
; try set s.length[1] = 5
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        pop.v.v stack.length[]
        push.s "ok"
        conv.s.v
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
; tracks: the array is linked at the head one by one, so it reads back reversed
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
; set s.tracks = [a, b]
        pushloc.v b
        pushloc.v a
        call.i @@NewVXLArray@@/2
        pushloc.v s
        pushi.e -9
        pop.v.v stack.tracks
; show [s.tracks[0].name, s.tracks[1].name, array_length(s.tracks)]
        pushloc.v s
        pushi.e -9
        push.v stack.tracks
        call.i array_length/1
        pushloc.v s
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        pushloc.v s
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
; try s.tracks[5]
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v s
        pushi.e -9
        push.d 5.0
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
; try s.tracks[-1]
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v s
        pushi.e -9
        push.d -1.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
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
; refused writes leave the list as it was
; try set s.tracks[0] = a
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v a
        pushloc.v s
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.tracks[]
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
; try set s.tracks = [a, 5]
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        pushloc.v a
        call.i @@NewVXLArray@@/2
        pushloc.v s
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
; try set s.tracks = [a, a]
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v a
        pushloc.v a
        call.i @@NewVXLArray@@/2
        pushloc.v s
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
; let s2 = sequence_create()
        call.i sequence_create/0
        pop.v.v local.s2
; let c = sequence_track_new(11)
        push.d 11.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.c
; set c.name = "c"
        push.s "c"
        conv.s.v
        pushloc.v c
        pushi.e -9
        pop.v.v stack.name
; set s2.tracks = [c]
        pushloc.v c
        call.i @@NewVXLArray@@/1
        pushloc.v s2
        pushi.e -9
        pop.v.v stack.tracks
; try set s.tracks = [c]
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v c
        call.i @@NewVXLArray@@/1
        pushloc.v s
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
; show [s.tracks[0].name, s.tracks[1].name, array_length(s.tracks)]
        pushloc.v s
        pushi.e -9
        push.v stack.tracks
        call.i array_length/1
        pushloc.v s
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        pushloc.v s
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
; a value that is not an array is ignored; a track freed from its old list may move
; set s.tracks = 5
        push.d 5.0
        conv.d.v
        pushloc.v s
        pushi.e -9
        pop.v.v stack.tracks
; set s2.tracks = []
        call.i @@NewVXLArray@@/0
        pushloc.v s2
        pushi.e -9
        pop.v.v stack.tracks
; set s.tracks = [c, b]
        pushloc.v b
        pushloc.v c
        call.i @@NewVXLArray@@/2
        pushloc.v s
        pushi.e -9
        pop.v.v stack.tracks
; show [s.tracks[0].name, s.tracks[1].name, array_length(s.tracks), array_length(s2.tracks)]
        pushloc.v s2
        pushi.e -9
        push.v stack.tracks
        call.i array_length/1
        pushloc.v s
        pushi.e -9
        push.v stack.tracks
        call.i array_length/1
        pushloc.v s
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.tracks[]
        pushi.e -9
        push.v stack.name
        pushloc.v s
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
; the event stores: element reads refused, keyframes of the store's own kind only
; let m = sequence_keyframe_new(15)
        push.d 15.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pop.v.v local.m
; let r = sequence_keyframe_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pop.v.v local.r
; set m.frame = 4
        push.d 4.0
        conv.d.v
        pushloc.v m
        pushi.e -9
        pop.v.v stack.frame
; set s.messageEventKeyframes = [m]
        pushloc.v m
        call.i @@NewVXLArray@@/1
        pushloc.v s
        pushi.e -9
        pop.v.v stack.messageEventKeyframes
; show [array_length(s.messageEventKeyframes), s.messageEventKeyframes == s.messageEventKeyframes]
        pushloc.v s
        pushi.e -9
        push.v stack.messageEventKeyframes
        pushloc.v s
        pushi.e -9
        push.v stack.messageEventKeyframes
        set.v.v eq
        conv.b.v
        pushloc.v s
        pushi.e -9
        push.v stack.messageEventKeyframes
        call.i array_length/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try s.messageEventKeyframes[0]
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v s
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.messageEventKeyframes[]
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
; try set s.messageEventKeyframes = [r]
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v r
        call.i @@NewVXLArray@@/1
        pushloc.v s
        pushi.e -9
        pop.v.v stack.messageEventKeyframes
        push.s "ok"
        conv.s.v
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
; try set s.momentKeyframes = [m]
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v m
        call.i @@NewVXLArray@@/1
        pushloc.v s
        pushi.e -9
        pop.v.v stack.momentKeyframes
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
; try set s.momentKeyframes[0] = m
        push.i -1
        conv.i.v
        push.i &try_catch_12
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v m
        pushloc.v s
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.momentKeyframes[]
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
; show [array_length(s.messageEventKeyframes), array_length(s.momentKeyframes)]
        pushloc.v s
        pushi.e -9
        push.v stack.momentKeyframes
        call.i array_length/1
        pushloc.v s
        pushi.e -9
        push.v stack.messageEventKeyframes
        call.i array_length/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let mo = sequence_keyframe_new(16)
        push.d 16.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pop.v.v local.mo
; set s.momentKeyframes = [mo]
        pushloc.v mo
        call.i @@NewVXLArray@@/1
        pushloc.v s
        pushi.e -9
        pop.v.v stack.momentKeyframes
; show array_length(s.momentKeyframes)
        pushloc.v s
        pushi.e -9
        push.v stack.momentKeyframes
        call.i array_length/1
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
