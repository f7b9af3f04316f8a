; Generated from seqprops_keyframe.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; keyframe fields: frame and length are floats, stretch and disabled booleans
; let k = sequence_keyframe_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframe_new/1
        pop.v.v local.k
; show [k.frame, k.length, k.stretch, k.disabled, k.channels]
        pushloc.v k
        pushi.e -9
        push.v stack.channels
        pushloc.v k
        pushi.e -9
        push.v stack.disabled
        pushloc.v k
        pushi.e -9
        push.v stack.stretch
        pushloc.v k
        pushi.e -9
        push.v stack.length
        pushloc.v k
        pushi.e -9
        push.v stack.frame
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; set k.frame = 2.5
        push.d 2.5
        conv.d.v
        pushloc.v k
        pushi.e -9
        pop.v.v stack.frame
; set k.length = 4
        push.d 4.0
        conv.d.v
        pushloc.v k
        pushi.e -9
        pop.v.v stack.length
; set k.stretch = True
        push.b true
        conv.b.v
        pushloc.v k
        pushi.e -9
        pop.v.v stack.stretch
; set k.disabled = 3
        push.d 3.0
        conv.d.v
        pushloc.v k
        pushi.e -9
        pop.v.v stack.disabled
; show [k.frame, k.length, k.stretch, k.disabled]
        pushloc.v k
        pushi.e -9
        push.v stack.disabled
        pushloc.v k
        pushi.e -9
        push.v stack.stretch
        pushloc.v k
        pushi.e -9
        push.v stack.length
        pushloc.v k
        pushi.e -9
        push.v stack.frame
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try k.frame[0]
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v k
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.frame[]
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
; try set k.stretch[1] = 0
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        pushloc.v k
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        pop.v.v stack.stretch[]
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
; channels read sorted by channel number whatever the map order
; let d3 = sequence_keyframedata_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.d3
; let d0 = sequence_keyframedata_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.d0
; let d1 = sequence_keyframedata_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.d1
; set d3.channel = 3
        push.d 3.0
        conv.d.v
        pushloc.v d3
        pushi.e -9
        pop.v.v stack.channel
; set d0.channel = 0
        push.d 0.0
        conv.d.v
        pushloc.v d0
        pushi.e -9
        pop.v.v stack.channel
; set d1.channel = 1
        push.d 1.0
        conv.d.v
        pushloc.v d1
        pushi.e -9
        pop.v.v stack.channel
; set d3.value = 30
        push.d 30.0
        conv.d.v
        pushloc.v d3
        pushi.e -9
        pop.v.v stack.value
; set d0.value = 0.5
        push.d 0.5
        conv.d.v
        pushloc.v d0
        pushi.e -9
        pop.v.v stack.value
; set d1.value = 10
        push.d 10.0
        conv.d.v
        pushloc.v d1
        pushi.e -9
        pop.v.v stack.value
; set k.channels = [d3, d0, d1]
        pushloc.v d1
        pushloc.v d0
        pushloc.v d3
        call.i @@NewVXLArray@@/3
        pushloc.v k
        pushi.e -9
        pop.v.v stack.channels
; show [k.channels[0].value, k.channels[1].value, k.channels[2].value, array_length(k.channels)]
        pushloc.v k
        pushi.e -9
        push.v stack.channels
        call.i array_length/1
        pushloc.v k
        pushi.e -9
        push.d 2.0
        conv.d.v
        conv.v.i
        push.v stack.channels[]
        pushi.e -9
        push.v stack.value
        pushloc.v k
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.channels[]
        pushi.e -9
        push.v stack.value
        pushloc.v k
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.channels[]
        pushi.e -9
        push.v stack.value
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show k.channels[2].channel
        pushloc.v k
        pushi.e -9
        push.d 2.0
        conv.d.v
        conv.v.i
        push.v stack.channels[]
        pushi.e -9
        push.v stack.channel
        call.i show_debug_message/1
        popz.v
; try k.channels[3]
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v k
        pushi.e -9
        push.d 3.0
        conv.d.v
        conv.v.i
        push.v stack.channels[]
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
; try k.channels[-1]
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v k
        pushi.e -9
        push.d -1.0
        conv.d.v
        conv.v.i
        push.v stack.channels[]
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
; two data with one channel: the later one stays
; let e2 = sequence_keyframedata_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.e2
; let f2 = sequence_keyframedata_new(3)
        push.d 3.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pop.v.v local.f2
; set e2.channel = 2
        push.d 2.0
        conv.d.v
        pushloc.v e2
        pushi.e -9
        pop.v.v stack.channel
; set f2.channel = 2
        push.d 2.0
        conv.d.v
        pushloc.v f2
        pushi.e -9
        pop.v.v stack.channel
; set f2.value = 7
        push.d 7.0
        conv.d.v
        pushloc.v f2
        pushi.e -9
        pop.v.v stack.value
; set k.channels = [e2, f2]
        pushloc.v f2
        pushloc.v e2
        call.i @@NewVXLArray@@/2
        pushloc.v k
        pushi.e -9
        pop.v.v stack.channels
; show [array_length(k.channels), k.channels[0].value]
        pushloc.v k
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.channels[]
        pushi.e -9
        push.v stack.value
        pushloc.v k
        pushi.e -9
        push.v stack.channels
        call.i array_length/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; refused writes change nothing
; try set k.channels[0] = d0
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v d0
        pushloc.v k
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.channels[]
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
; try set k.channels = [f2, k]
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v k
        pushloc.v f2
        call.i @@NewVXLArray@@/2
        pushloc.v k
        pushi.e -9
        pop.v.v stack.channels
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
; try set k.channels = [f2, 4]
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 4.0
        conv.d.v
        pushloc.v f2
        call.i @@NewVXLArray@@/2
        pushloc.v k
        pushi.e -9
        pop.v.v stack.channels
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
; try set k.channels = [f2, sequence_keyframedata_new(1)]
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        pushloc.v f2
        call.i @@NewVXLArray@@/2
        pushloc.v k
        pushi.e -9
        pop.v.v stack.channels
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
; show [array_length(k.channels), k.channels[0].value]
        pushloc.v k
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.channels[]
        pushi.e -9
        push.v stack.value
        pushloc.v k
        pushi.e -9
        push.v stack.channels
        call.i array_length/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set k.channels = "not an array"
        push.s "not an array"
        conv.s.v
        pushloc.v k
        pushi.e -9
        pop.v.v stack.channels
; show array_length(k.channels)
        pushloc.v k
        pushi.e -9
        push.v stack.channels
        call.i array_length/1
        call.i show_debug_message/1
        popz.v
; a key's channel is not re-keyed in the map: the keyframe still files it under its old one
; set f2.channel = 5
        push.d 5.0
        conv.d.v
        pushloc.v f2
        pushi.e -9
        pop.v.v stack.channel
; show [k.channels[0].channel, array_length(k.channels)]
        pushloc.v k
        pushi.e -9
        push.v stack.channels
        call.i array_length/1
        pushloc.v k
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.channels[]
        pushi.e -9
        push.v stack.channel
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set k.channels = []
        call.i @@NewVXLArray@@/0
        pushloc.v k
        pushi.e -9
        pop.v.v stack.channels
; show k.channels
        pushloc.v k
        pushi.e -9
        push.v stack.channels
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
