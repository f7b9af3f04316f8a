; Generated from seqaudio.gold: each statement is the comment above its code.
; let node = glob_inst.activeTracks[i]
        push.v global.inst
        pushi.e -9
        push.v arguments.argument0
        conv.v.i
        push.v stack.activeTracks[]
        pop.v.v local.node
; let v = node.soundIndex
        pushloc.v node
        pushi.e -9
        push.v stack.soundIndex
        pop.v.v local.v
; let was = array_get(glob_last, i)
        push.v arguments.argument0
        push.v global.last
        call.i array_get/2
        pop.v.v local.was
; if v != was
        pushloc.v v
        pushloc.v was
        set.v.v ne
        conv.b.v
        conv.v.b
        bf if_end_0
; show [node.track.name, glob_inst.headPosition, v > 400000, audio_exists(was), node.emitterIndex >= 0]
        pushloc.v node
        pushi.e -9
        push.v stack.emitterIndex
        push.d 0.0
        conv.d.v
        set.v.v ge
        conv.b.v
        pushloc.v was
        call.i audio_exists/1
        pushloc.v v
        push.d 400000.0
        conv.d.v
        set.v.v gt
        conv.b.v
        push.v global.inst
        pushi.e -9
        push.v stack.headPosition
        pushloc.v node
        pushi.e -9
        push.v stack.track
        pushi.e -9
        push.v stack.name
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; if v > 400000
        pushloc.v v
        push.d 400000.0
        conv.d.v
        set.v.v gt
        conv.b.v
        conv.v.b
        bf if_end_1
; let b = audio_emitter_get_bus(node.emitterIndex)
        pushloc.v node
        pushi.e -9
        push.v stack.emitterIndex
        call.i audio_emitter_get_bus/1
        pop.v.v local.b
; if b != bltn_audio_bus_main
        pushloc.v b
        pushbltn.v audio_bus_main
        set.v.v ne
        conv.b.v
        conv.v.b
        bf if_end_2
; show ["bus", b.effects[7].type, b.effects[7].cutoff, b.effects[7].q, b.effects[6].type, b.effects[6].gain, b.effects[5]]
        pushloc.v b
        pushi.e -9
        push.d 5.0
        conv.d.v
        conv.v.i
        push.v stack.effects[]
        pushloc.v b
        pushi.e -9
        push.d 6.0
        conv.d.v
        conv.v.i
        push.v stack.effects[]
        pushi.e -9
        push.v stack.gain
        pushloc.v b
        pushi.e -9
        push.d 6.0
        conv.d.v
        conv.v.i
        push.v stack.effects[]
        pushi.e -9
        push.v stack.type
        pushloc.v b
        pushi.e -9
        push.d 7.0
        conv.d.v
        conv.v.i
        push.v stack.effects[]
        pushi.e -9
        push.v stack.q
        pushloc.v b
        pushi.e -9
        push.d 7.0
        conv.d.v
        conv.v.i
        push.v stack.effects[]
        pushi.e -9
        push.v stack.cutoff
        pushloc.v b
        pushi.e -9
        push.d 7.0
        conv.d.v
        conv.v.i
        push.v stack.effects[]
        pushi.e -9
        push.v stack.type
        push.s "bus"
        conv.s.v
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
if_end_2:
if_end_1:
; do array_set(glob_last, i, v)
        pushloc.v v
        push.v arguments.argument0
        push.v global.last
        call.i array_set/3
        popz.v
if_end_0:
        push.s "no result"
        conv.s.v
        ret.v
