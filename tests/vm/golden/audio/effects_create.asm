; Generated from effects.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; effect structs: values clamped to their rows, integer rows floored, stored in float precision
; let bc = audio_effect_create(0, struct("factor", 20.7, "resolution", 40, "mix", "0.5"))
        push.s "0.5"
        conv.s.v
        push.s "mix"
        conv.s.v
        push.d 40.0
        conv.d.v
        push.s "resolution"
        conv.s.v
        push.d 20.7
        conv.d.v
        push.s "factor"
        conv.s.v
        call.i @@NewObject@@/6
        push.d 0.0
        conv.d.v
        call.i audio_effect_create/2
        pop.v.v local.bc
; show [bc.type, bc.bypass, bc.gain, bc.factor, bc.resolution, bc.mix]
        pushloc.v bc
        pushi.e -9
        push.v stack.mix
        pushloc.v bc
        pushi.e -9
        push.v stack.resolution
        pushloc.v bc
        pushi.e -9
        push.v stack.factor
        pushloc.v bc
        pushi.e -9
        push.v stack.gain
        pushloc.v bc
        pushi.e -9
        push.v stack.bypass
        pushloc.v bc
        pushi.e -9
        push.v stack.type
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; let cp = audio_effect_create(11, struct("threshold", 0, "ratio", 0.5))
        push.d 0.5
        conv.d.v
        push.s "ratio"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.s "threshold"
        conv.s.v
        call.i @@NewObject@@/4
        push.d 11.0
        conv.d.v
        call.i audio_effect_create/2
        pop.v.v local.cp
; show [cp.ingain, cp.threshold, cp.ratio, cp.attack, cp.release, cp.outgain]
        pushloc.v cp
        pushi.e -9
        push.v stack.outgain
        pushloc.v cp
        pushi.e -9
        push.v stack.release
        pushloc.v cp
        pushi.e -9
        push.v stack.attack
        pushloc.v cp
        pushi.e -9
        push.v stack.ratio
        pushloc.v cp
        pushi.e -9
        push.v stack.threshold
        pushloc.v cp
        pushi.e -9
        push.v stack.ingain
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; let lp = audio_effect_create(4)
        push.d 4.0
        conv.d.v
        call.i audio_effect_create/1
        pop.v.v local.lp
; show [lp.cutoff, lp.q]
        pushloc.v lp
        pushi.e -9
        push.v stack.q
        pushloc.v lp
        pushi.e -9
        push.v stack.cutoff
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set lp.cutoff = 30000
        push.d 30000.0
        conv.d.v
        pushloc.v lp
        pushi.e -9
        pop.v.v stack.cutoff
; show lp.cutoff
        pushloc.v lp
        pushi.e -9
        push.v stack.cutoff
        call.i show_debug_message/1
        popz.v
; set lp.cutoff = 5
        push.d 5.0
        conv.d.v
        pushloc.v lp
        pushi.e -9
        pop.v.v stack.cutoff
; set lp.q = 1000
        push.d 1000.0
        conv.d.v
        pushloc.v lp
        pushi.e -9
        pop.v.v stack.q
; show [lp.cutoff, lp.q]
        pushloc.v lp
        pushi.e -9
        push.v stack.q
        pushloc.v lp
        pushi.e -9
        push.v stack.cutoff
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let pk = audio_effect_create(7)
        push.d 7.0
        conv.d.v
        call.i audio_effect_create/1
        pop.v.v local.pk
; show [pk.freq, pk.q, pk.gain]
        pushloc.v pk
        pushi.e -9
        push.v stack.gain
        pushloc.v pk
        pushi.e -9
        push.v stack.q
        pushloc.v pk
        pushi.e -9
        push.v stack.freq
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; set pk.gain = 0
        push.d 0.0
        conv.d.v
        pushloc.v pk
        pushi.e -9
        pop.v.v stack.gain
; show round(pk.gain * 10000000)
        pushloc.v pk
        pushi.e -9
        push.v stack.gain
        push.d 10000000.0
        conv.d.v
        mul.v.v
        call.i round/1
        call.i show_debug_message/1
        popz.v
; bypass takes a truth value; a tremolo's shape is floored; not a number gives the row minimum
; set pk.bypass = 0.7
        push.d 0.7
        conv.d.v
        pushloc.v pk
        pushi.e -9
        pop.v.v stack.bypass
; let tr = audio_effect_create(6)
        push.d 6.0
        conv.d.v
        call.i audio_effect_create/1
        pop.v.v local.tr
; set tr.shape = 3.9
        push.d 3.9
        conv.d.v
        pushloc.v tr
        pushi.e -9
        pop.v.v stack.shape
; let dl = audio_effect_create(1)
        push.d 1.0
        conv.d.v
        call.i audio_effect_create/1
        pop.v.v local.dl
; set dl.feedback = nan
        push.d nan
        conv.d.v
        pushloc.v dl
        pushi.e -9
        pop.v.v stack.feedback
; set dl.time = -1
        push.d -1.0
        conv.d.v
        pushloc.v dl
        pushi.e -9
        pop.v.v stack.time
; show [pk.bypass, tr.shape, tr.rate, dl.feedback, dl.time, dl.mix]
        pushloc.v dl
        pushi.e -9
        push.v stack.mix
        pushloc.v dl
        pushi.e -9
        push.v stack.time
        pushloc.v dl
        pushi.e -9
        push.v stack.feedback
        pushloc.v tr
        pushi.e -9
        push.v stack.rate
        pushloc.v tr
        pushi.e -9
        push.v stack.shape
        pushloc.v pk
        pushi.e -9
        push.v stack.bypass
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; set dl.mix = 0.1
        push.d 0.1
        conv.d.v
        pushloc.v dl
        pushi.e -9
        pop.v.v stack.mix
; show [dl.mix == 0.1, round(dl.mix * 1000000000)]
        pushloc.v dl
        pushi.e -9
        push.v stack.mix
        push.d 1000000000.0
        conv.d.v
        mul.v.v
        call.i round/1
        pushloc.v dl
        pushi.e -9
        push.v stack.mix
        push.d 0.1
        conv.d.v
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; the EQ and its children: without an init struct the shelves and the first peak get their preset gains
; let eq = audio_effect_create(10)
        push.d 10.0
        conv.d.v
        call.i audio_effect_create/1
        pop.v.v local.eq
; show [eq.type, eq.bypass, eq.locut.type, eq.loshelf.type, eq.eq1.type, eq.hishelf.type, eq.hicut.type]
        pushloc.v eq
        pushi.e -9
        push.v stack.hicut
        pushi.e -9
        push.v stack.type
        pushloc.v eq
        pushi.e -9
        push.v stack.hishelf
        pushi.e -9
        push.v stack.type
        pushloc.v eq
        pushi.e -9
        push.v stack.eq1
        pushi.e -9
        push.v stack.type
        pushloc.v eq
        pushi.e -9
        push.v stack.loshelf
        pushi.e -9
        push.v stack.type
        pushloc.v eq
        pushi.e -9
        push.v stack.locut
        pushi.e -9
        push.v stack.type
        pushloc.v eq
        pushi.e -9
        push.v stack.bypass
        pushloc.v eq
        pushi.e -9
        push.v stack.type
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [eq.locut.cutoff, eq.locut.q, eq.loshelf.freq, round(eq.loshelf.gain * 1000), round(eq.eq1.gain * 10000), eq.eq2.gain, eq.eq3.freq, eq.eq4.freq, round(eq.hishelf.gain * 1000), eq.hicut.cutoff, eq.hicut.q]
        pushloc.v eq
        pushi.e -9
        push.v stack.hicut
        pushi.e -9
        push.v stack.q
        pushloc.v eq
        pushi.e -9
        push.v stack.hicut
        pushi.e -9
        push.v stack.cutoff
        pushloc.v eq
        pushi.e -9
        push.v stack.hishelf
        pushi.e -9
        push.v stack.gain
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        pushloc.v eq
        pushi.e -9
        push.v stack.eq4
        pushi.e -9
        push.v stack.freq
        pushloc.v eq
        pushi.e -9
        push.v stack.eq3
        pushi.e -9
        push.v stack.freq
        pushloc.v eq
        pushi.e -9
        push.v stack.eq2
        pushi.e -9
        push.v stack.gain
        pushloc.v eq
        pushi.e -9
        push.v stack.eq1
        pushi.e -9
        push.v stack.gain
        push.d 10000.0
        conv.d.v
        mul.v.v
        call.i round/1
        pushloc.v eq
        pushi.e -9
        push.v stack.loshelf
        pushi.e -9
        push.v stack.gain
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        pushloc.v eq
        pushi.e -9
        push.v stack.loshelf
        pushi.e -9
        push.v stack.freq
        pushloc.v eq
        pushi.e -9
        push.v stack.locut
        pushi.e -9
        push.v stack.q
        pushloc.v eq
        pushi.e -9
        push.v stack.locut
        pushi.e -9
        push.v stack.cutoff
        call.i @@NewVXLArray@@/11
        call.i show_debug_message/1
        popz.v
; with an init struct every shelf and peak is flat; a member that is not a struct is not taken
; let eq0 = audio_effect_create(10, struct("locut", 5, "eq3", struct("freq", 700, "gain", 2), "bypass", 1))
        push.d 1.0
        conv.d.v
        push.s "bypass"
        conv.s.v
        push.d 2.0
        conv.d.v
        push.s "gain"
        conv.s.v
        push.d 700.0
        conv.d.v
        push.s "freq"
        conv.s.v
        call.i @@NewObject@@/4
        push.s "eq3"
        conv.s.v
        push.d 5.0
        conv.d.v
        push.s "locut"
        conv.s.v
        call.i @@NewObject@@/6
        push.d 10.0
        conv.d.v
        call.i audio_effect_create/2
        pop.v.v local.eq0
; show [eq0.bypass, eq0.locut.cutoff, eq0.locut.q, eq0.loshelf.gain, eq0.eq1.gain, eq0.eq3.freq, eq0.eq3.gain, eq0.eq3.q, eq0.hishelf.gain]
        pushloc.v eq0
        pushi.e -9
        push.v stack.hishelf
        pushi.e -9
        push.v stack.gain
        pushloc.v eq0
        pushi.e -9
        push.v stack.eq3
        pushi.e -9
        push.v stack.q
        pushloc.v eq0
        pushi.e -9
        push.v stack.eq3
        pushi.e -9
        push.v stack.gain
        pushloc.v eq0
        pushi.e -9
        push.v stack.eq3
        pushi.e -9
        push.v stack.freq
        pushloc.v eq0
        pushi.e -9
        push.v stack.eq1
        pushi.e -9
        push.v stack.gain
        pushloc.v eq0
        pushi.e -9
        push.v stack.loshelf
        pushi.e -9
        push.v stack.gain
        pushloc.v eq0
        pushi.e -9
        push.v stack.locut
        pushi.e -9
        push.v stack.q
        pushloc.v eq0
        pushi.e -9
        push.v stack.locut
        pushi.e -9
        push.v stack.cutoff
        pushloc.v eq0
        pushi.e -9
        push.v stack.bypass
        call.i @@NewVXLArray@@/9
        call.i show_debug_message/1
        popz.v
; every type has its own class; a type outside the table gives no struct
; show [audio_effect_create(2).gain, audio_effect_create(3).cutoff, audio_effect_create(5).size, audio_effect_create(8).freq, audio_effect_create(9).freq]
        push.d 9.0
        conv.d.v
        call.i audio_effect_create/1
        pushi.e -9
        push.v stack.freq
        push.d 8.0
        conv.d.v
        call.i audio_effect_create/1
        pushi.e -9
        push.v stack.freq
        push.d 5.0
        conv.d.v
        call.i audio_effect_create/1
        pushi.e -9
        push.v stack.size
        push.d 3.0
        conv.d.v
        call.i audio_effect_create/1
        pushi.e -9
        push.v stack.cutoff
        push.d 2.0
        conv.d.v
        call.i audio_effect_create/1
        pushi.e -9
        push.v stack.gain
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show audio_effect_create(12)
        push.d 12.0
        conv.d.v
        call.i audio_effect_create/1
        call.i show_debug_message/1
        popz.v
; show audio_effect_create(-1)
        push.d -1.0
        conv.d.v
        call.i audio_effect_create/1
        call.i show_debug_message/1
        popz.v
; a bus slot holds the struct itself
; let b = audio_bus_create()
        call.i audio_bus_create/0
        pop.v.v local.b
; set b.effects[0] = bc
        pushloc.v bc
        pushloc.v b
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.effects[]
; set b.effects[3] = eq
        pushloc.v eq
        pushloc.v b
        pushi.e -9
        push.d 3.0
        conv.d.v
        conv.v.i
        pop.v.v stack.effects[]
; show [b.effects[0] == bc, b.effects[3] == eq, b.effects[1]]
        pushloc.v b
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.effects[]
        pushloc.v b
        pushi.e -9
        push.d 3.0
        conv.d.v
        conv.v.i
        push.v stack.effects[]
        pushloc.v eq
        set.v.v eq
        conv.b.v
        pushloc.v b
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.effects[]
        pushloc.v bc
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; set b.effects[0] = undefined
        call.i scr_undef/0
        pushloc.v b
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.effects[]
; show b.effects[0]
        pushloc.v b
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.effects[]
        call.i show_debug_message/1
        popz.v
; set b.gain = 0.25
        push.d 0.25
        conv.d.v
        pushloc.v b
        pushi.e -9
        pop.v.v stack.gain
; show b.gain
        pushloc.v b
        pushi.e -9
        push.v stack.gain
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
