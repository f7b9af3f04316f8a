; Generated from seqprops_keydata.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"animation_curves": [{"name": "curve_ramp", "channels": [{"name": "up", "type": "linear", "points": [[0, 0], [1, 10]]}]}]}}
; index-valued keys store any integer (reals truncate) without a check
; let gr = sequence_keyframedata_new(1)
        push.d 1.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.gr
; let au = sequence_keyframedata_new(2)
        push.d 2.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.au
; let ins = sequence_keyframedata_new(14)
        push.d 14.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.ins
; let pa = sequence_keyframedata_new(18)
        push.d 18.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.pa
; let fr = sequence_keyframedata_new(13)
        push.d 13.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.fr
; show [gr.channel, gr.spriteIndex, au.soundIndex, au.emitterIndex, au.playbackMode, ins.objectIndex, pa.particleSystemIndex, fr.imageIndex]
        pushloc.v fr
        pushi.e -9
        push.v stack.imageIndex
        pushloc.v pa
        pushi.e -9
        push.v stack.particleSystemIndex
        pushloc.v ins
        pushi.e -9
        push.v stack.objectIndex
        pushloc.v au
        pushi.e -9
        push.v stack.playbackMode
        pushloc.v au
        pushi.e -9
        push.v stack.emitterIndex
        pushloc.v au
        pushi.e -9
        push.v stack.soundIndex
        pushloc.v gr
        pushi.e -9
        push.v stack.spriteIndex
        pushloc.v gr
        pushi.e -9
        push.v stack.channel
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; set gr.spriteIndex = 4.9
        push.d 4.9
        conv.d.v
        pushloc.v gr
        pushi.e -9
        pop.v.v stack.spriteIndex
; set au.soundIndex = -7
        push.d -7.0
        conv.d.v
        pushloc.v au
        pushi.e -9
        pop.v.v stack.soundIndex
; set au.emitterIndex = 2
        push.d 2.0
        conv.d.v
        pushloc.v au
        pushi.e -9
        pop.v.v stack.emitterIndex
; set au.playbackMode = 99
        push.d 99.0
        conv.d.v
        pushloc.v au
        pushi.e -9
        pop.v.v stack.playbackMode
; set ins.objectIndex = 3
        push.d 3.0
        conv.d.v
        pushloc.v ins
        pushi.e -9
        pop.v.v stack.objectIndex
; set pa.particleSystemIndex = 1
        push.d 1.0
        conv.d.v
        pushloc.v pa
        pushi.e -9
        pop.v.v stack.particleSystemIndex
; set fr.imageIndex = 12
        push.d 12.0
        conv.d.v
        pushloc.v fr
        pushi.e -9
        pop.v.v stack.imageIndex
; set gr.channel = -2
        push.d -2.0
        conv.d.v
        pushloc.v gr
        pushi.e -9
        pop.v.v stack.channel
; show [gr.channel, gr.spriteIndex, au.soundIndex, au.emitterIndex, au.playbackMode, ins.objectIndex, pa.particleSystemIndex, fr.imageIndex]
        pushloc.v fr
        pushi.e -9
        push.v stack.imageIndex
        pushloc.v pa
        pushi.e -9
        push.v stack.particleSystemIndex
        pushloc.v ins
        pushi.e -9
        push.v stack.objectIndex
        pushloc.v au
        pushi.e -9
        push.v stack.playbackMode
        pushloc.v au
        pushi.e -9
        push.v stack.emitterIndex
        pushloc.v au
        pushi.e -9
        push.v stack.soundIndex
        pushloc.v gr
        pushi.e -9
        push.v stack.spriteIndex
        pushloc.v gr
        pushi.e -9
        push.v stack.channel
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; try gr.spriteIndex[0]
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v gr
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.spriteIndex[]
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
; bool and string keys
; let bo = sequence_keyframedata_new(5)
        push.d 5.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.bo
; let st = sequence_keyframedata_new(6)
        push.d 6.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.st
; show [bo.value, st.value]
        pushloc.v st
        pushi.e -9
        push.v stack.value
        pushloc.v bo
        pushi.e -9
        push.v stack.value
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set bo.value = 2
        push.d 2.0
        conv.d.v
        pushloc.v bo
        pushi.e -9
        pop.v.v stack.value
; set st.value = 42
        push.d 42.0
        conv.d.v
        pushloc.v st
        pushi.e -9
        pop.v.v stack.value
; show [bo.value, st.value]
        pushloc.v st
        pushi.e -9
        push.v stack.value
        pushloc.v bo
        pushi.e -9
        push.v stack.value
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; text keys: the alignment word holds horizontal in bits 0-7, vertical from bit 8
; let tx = sequence_keyframedata_new(17)
        push.d 17.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.tx
; show [tx.text, tx.wrap, tx.alignmentV, tx.alignmentH, tx.fontIndex]
        pushloc.v tx
        pushi.e -9
        push.v stack.fontIndex
        pushloc.v tx
        pushi.e -9
        push.v stack.alignmentH
        pushloc.v tx
        pushi.e -9
        push.v stack.alignmentV
        pushloc.v tx
        pushi.e -9
        push.v stack.wrap
        pushloc.v tx
        pushi.e -9
        push.v stack.text
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; set tx.alignmentH = 2
        push.d 2.0
        conv.d.v
        pushloc.v tx
        pushi.e -9
        pop.v.v stack.alignmentH
; set tx.alignmentV = 1
        push.d 1.0
        conv.d.v
        pushloc.v tx
        pushi.e -9
        pop.v.v stack.alignmentV
; show [tx.alignmentV, tx.alignmentH]
        pushloc.v tx
        pushi.e -9
        push.v stack.alignmentH
        pushloc.v tx
        pushi.e -9
        push.v stack.alignmentV
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set tx.alignmentV = 4660
        push.d 4660.0
        conv.d.v
        pushloc.v tx
        pushi.e -9
        pop.v.v stack.alignmentV
; show [tx.alignmentV, tx.alignmentH, typeof(tx.alignmentV)]
        pushloc.v tx
        pushi.e -9
        push.v stack.alignmentV
        call.i typeof/1
        pushloc.v tx
        pushi.e -9
        push.v stack.alignmentH
        pushloc.v tx
        pushi.e -9
        push.v stack.alignmentV
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; set tx.alignmentH = 511
        push.d 511.0
        conv.d.v
        pushloc.v tx
        pushi.e -9
        pop.v.v stack.alignmentH
; show [tx.alignmentV, tx.alignmentH]
        pushloc.v tx
        pushi.e -9
        push.v stack.alignmentH
        pushloc.v tx
        pushi.e -9
        push.v stack.alignmentV
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set tx.text = "hello"
        push.s "hello"
        conv.s.v
        pushloc.v tx
        pushi.e -9
        pop.v.v stack.text
; set tx.wrap = True
        push.b true
        conv.b.v
        pushloc.v tx
        pushi.e -9
        pop.v.v stack.wrap
; set tx.fontIndex = 3
        push.d 3.0
        conv.d.v
        pushloc.v tx
        pushi.e -9
        pop.v.v stack.fontIndex
; show [tx.text, tx.wrap, tx.fontIndex]
        pushloc.v tx
        pushi.e -9
        push.v stack.fontIndex
        pushloc.v tx
        pushi.e -9
        push.v stack.wrap
        pushloc.v tx
        pushi.e -9
        push.v stack.text
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; message events: whole reads and writes, element reads bounded
; let me = sequence_keyframedata_new(15)
        push.d 15.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.me
; show me.events
        pushloc.v me
        pushi.e -9
        push.v stack.events
        call.i show_debug_message/1
        popz.v
; set me.events = ["hit", "land"]
        push.s "land"
        conv.s.v
        push.s "hit"
        conv.s.v
        call.i @@NewVXLArray@@/2
        pushloc.v me
        pushi.e -9
        pop.v.v stack.events
; show [me.events, me.events[1]]
        pushloc.v me
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.events[]
        pushloc.v me
        pushi.e -9
        push.v stack.events
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try me.events[4]
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v me
        pushi.e -9
        push.d 4.0
        conv.d.v
        conv.v.i
        push.v stack.events[]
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
; try me.events[-1]
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v me
        pushi.e -9
        push.d -1.0
        conv.d.v
        conv.v.i
        push.v stack.events[]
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
; try set me.events[0] = "x"
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        pushloc.v me
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.events[]
        push.s "ok"
        conv.s.v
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
; try set me.events = ["a", 3]
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/2
        pushloc.v me
        pushi.e -9
        pop.v.v stack.events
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
; set me.events = 5
        push.d 5.0
        conv.d.v
        pushloc.v me
        pushi.e -9
        pop.v.v stack.events
; show me.events
        pushloc.v me
        pushi.e -9
        push.v stack.events
        call.i show_debug_message/1
        popz.v
; sequence keys name a live sequence, by object or by index
; let sq = sequence_keyframedata_new(7)
        push.d 7.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.sq
; show sq.sequence
        pushloc.v sq
        pushi.e -9
        push.v stack.sequence
        call.i show_debug_message/1
        popz.v
; let s = sequence_create()
        call.i sequence_create/0
        pop.v.v local.s
; set sq.sequence = s
        pushloc.v s
        pushloc.v sq
        pushi.e -9
        pop.v.v stack.sequence
; show sq.sequence == s
        pushloc.v sq
        pushi.e -9
        push.v stack.sequence
        pushloc.v s
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; set sq.sequence = 0
        push.d 0.0
        conv.d.v
        pushloc.v sq
        pushi.e -9
        pop.v.v stack.sequence
; show sq.sequence == sequence_get(0)
        pushloc.v sq
        pushi.e -9
        push.v stack.sequence
        push.d 0.0
        conv.d.v
        call.i sequence_get/1
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; try set sq.sequence = 77
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 77.0
        conv.d.v
        pushloc.v sq
        pushi.e -9
        pop.v.v stack.sequence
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
; try set sq.sequence = "nope"
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "nope"
        conv.s.v
        pushloc.v sq
        pushi.e -9
        pop.v.v stack.sequence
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
; show sq.sequence == sequence_get(0)
        pushloc.v sq
        pushi.e -9
        push.v stack.sequence
        push.d 0.0
        conv.d.v
        call.i sequence_get/1
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; a destroyed sequence names no sequence, though its slot already holds another one
; let gone = sequence_create()
        call.i sequence_create/0
        pop.v.v local.gone
; do sequence_destroy(gone)
        pushloc.v gone
        call.i sequence_destroy/1
        popz.v
; let s4 = sequence_create()
        call.i sequence_create/0
        pop.v.v local.s4
; try set sq.sequence = gone
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v gone
        pushloc.v sq
        pushi.e -9
        pop.v.v stack.sequence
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
; show [sq.sequence == s4, sq.sequence == s]
        pushloc.v sq
        pushi.e -9
        push.v stack.sequence
        pushloc.v s
        set.v.v eq
        conv.b.v
        pushloc.v sq
        pushi.e -9
        push.v stack.sequence
        pushloc.v s4
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a key may name its own sequence
; let tr = sequence_track_new(7)
        push.d 7.0
        conv.d.v
        call.i sequence_track_new/1
        pop.v.v local.tr
; let kf = sequence_keyframe_new(7)
        push.d 7.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pop.v.v local.kf
; set kf.channels = [sq]
        pushloc.v sq
        call.i @@NewVXLArray@@/1
        pushloc.v kf
        pushi.e -9
        pop.v.v stack.channels
; set tr.keyframes = [kf]
        pushloc.v kf
        call.i @@NewVXLArray@@/1
        pushloc.v tr
        pushi.e -9
        pop.v.v stack.keyframes
; set s.tracks = [tr]
        pushloc.v tr
        call.i @@NewVXLArray@@/1
        pushloc.v s
        pushi.e -9
        pop.v.v stack.tracks
; set sq.sequence = s
        pushloc.v s
        pushloc.v sq
        pushi.e -9
        pop.v.v stack.sequence
; show [sq.sequence == s, array_length(sequence_get_objects(s))]
        pushloc.v s
        call.i sequence_get_objects/1
        call.i array_length/1
        pushloc.v sq
        pushi.e -9
        push.v stack.sequence
        pushloc.v s
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; real keys: a value write clears the curve; curves by object, index or reference
; let re = sequence_keyframedata_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.re
; show [re.value, re.curve]
        pushloc.v re
        pushi.e -9
        push.v stack.curve
        pushloc.v re
        pushi.e -9
        push.v stack.value
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set re.curve = animcurve_get(0)
        push.d 0.0
        conv.d.v
        call.i animcurve_get/1
        pushloc.v re
        pushi.e -9
        pop.v.v stack.curve
; show re.curve == animcurve_get(0)
        pushloc.v re
        pushi.e -9
        push.v stack.curve
        push.d 0.0
        conv.d.v
        call.i animcurve_get/1
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; set re.value = 2.5
        push.d 2.5
        conv.d.v
        pushloc.v re
        pushi.e -9
        pop.v.v stack.value
; show [re.value, re.curve]
        pushloc.v re
        pushi.e -9
        push.v stack.curve
        pushloc.v re
        pushi.e -9
        push.v stack.value
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set re.curve = 0
        push.d 0.0
        conv.d.v
        pushloc.v re
        pushi.e -9
        pop.v.v stack.curve
; show re.curve.name
        pushloc.v re
        pushi.e -9
        push.v stack.curve
        pushi.e -9
        push.v stack.name
        call.i show_debug_message/1
        popz.v
; try set re.curve = 9
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 9.0
        conv.d.v
        pushloc.v re
        pushi.e -9
        pop.v.v stack.curve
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
; try set re.curve[0] = 0
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        pushloc.v re
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.curve[]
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
; let made = animcurve_create()
        call.i animcurve_create/0
        pop.v.v local.made
; set re.curve = made
        pushloc.v made
        pushloc.v re
        pushi.e -9
        pop.v.v stack.curve
; show re.curve == made
        pushloc.v re
        pushi.e -9
        push.v stack.curve
        pushloc.v made
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; set re.value = 1
        push.d 1.0
        conv.d.v
        pushloc.v re
        pushi.e -9
        pop.v.v stack.value
; try set re.curve = "no curve"
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "no curve"
        conv.s.v
        pushloc.v re
        pushi.e -9
        pop.v.v stack.curve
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
; show re.curve
        pushloc.v re
        pushi.e -9
        push.v stack.curve
        call.i show_debug_message/1
        popz.v
; colour keys: alpha, red, green, blue in 0..1 from a word with red in the lowest byte
; let co = sequence_keyframedata_new(4)
        push.d 4.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.co
; show [co.color, co.colour[0], co.curve]
        pushloc.v co
        pushi.e -9
        push.v stack.curve
        pushloc.v co
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.colour[]
        pushloc.v co
        pushi.e -9
        push.v stack.color
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; set co.colour = [1, 1, 0, 0]
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/4
        pushloc.v co
        pushi.e -9
        pop.v.v stack.colour
; show [co.colour, co.color[1], co.color[3]]
        pushloc.v co
        pushi.e -9
        push.d 3.0
        conv.d.v
        conv.v.i
        push.v stack.color[]
        pushloc.v co
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.color[]
        pushloc.v co
        pushi.e -9
        push.v stack.colour
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; set co.colour = 1090453504
        push.d 1090453504.0
        conv.d.v
        pushloc.v co
        pushi.e -9
        pop.v.v stack.colour
; show co.colour
        pushloc.v co
        pushi.e -9
        push.v stack.colour
        call.i show_debug_message/1
        popz.v
; try set co.color = [1, 1, 0]
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        pushloc.v co
        pushi.e -9
        pop.v.v stack.color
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
; try set co.color[0] = 1
        push.i -1
        conv.i.v
        push.i &try_catch_12
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v co
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.color[]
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
; try co.colour[4]
        push.i -1
        conv.i.v
        push.i &try_catch_13
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v co
        pushi.e -9
        push.d 4.0
        conv.d.v
        conv.v.i
        push.v stack.colour[]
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
; show co.colour
        pushloc.v co
        pushi.e -9
        push.v stack.colour
        call.i show_debug_message/1
        popz.v
; components that are no number or out of any range give a byte of 0
; set co.colour = [nan, inf, -1e300, 0.5]
        push.d 0.5
        conv.d.v
        push.d -1e+300
        conv.d.v
        push.d inf
        conv.d.v
        push.d nan
        conv.d.v
        call.i @@NewVXLArray@@/4
        pushloc.v co
        pushi.e -9
        pop.v.v stack.colour
; show co.colour
        pushloc.v co
        pushi.e -9
        push.v stack.colour
        call.i show_debug_message/1
        popz.v
; set co.curve = animcurve_get(0)
        push.d 0.0
        conv.d.v
        call.i animcurve_get/1
        pushloc.v co
        pushi.e -9
        pop.v.v stack.curve
; set co.colour = 255
        push.d 255.0
        conv.d.v
        pushloc.v co
        pushi.e -9
        pop.v.v stack.colour
; show [co.curve, co.colour]
        pushloc.v co
        pushi.e -9
        push.v stack.colour
        pushloc.v co
        pushi.e -9
        push.v stack.curve
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
