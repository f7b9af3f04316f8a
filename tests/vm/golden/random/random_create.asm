; Generated from random.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; Before any seeding the remembered seed is 0.
; show random_get_seed()
        call.i random_get_seed/0
        call.i show_debug_message/1
        popz.v
; do random_set_seed(12345)
        push.d 12345.0
        conv.d.v
        call.i random_set_seed/1
        popz.v
; show random_get_seed()
        call.i random_get_seed/0
        call.i show_debug_message/1
        popz.v
; The seeded sequence: every draw comes from the one generator, in statement order (draws are made
; one per statement, because the elements of an array literal are evaluated last first).
; let r1 = random(1000000)
        push.d 1000000.0
        conv.d.v
        call.i random/1
        pop.v.v local.r1
; let r2 = random(1000000)
        push.d 1000000.0
        conv.d.v
        call.i random/1
        pop.v.v local.r2
; let r3 = random(-1000)
        push.d -1000.0
        conv.d.v
        call.i random/1
        pop.v.v local.r3
; let r4 = random(0)
        push.d 0.0
        conv.d.v
        call.i random/1
        pop.v.v local.r4
; show [r1, r2, r3, r4]
        pushloc.v r4
        pushloc.v r3
        pushloc.v r2
        pushloc.v r1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let i1 = irandom(10)
        push.d 10.0
        conv.d.v
        call.i irandom/1
        pop.v.v local.i1
; let i2 = irandom(10)
        push.d 10.0
        conv.d.v
        call.i irandom/1
        pop.v.v local.i2
; let i3 = irandom(10)
        push.d 10.0
        conv.d.v
        call.i irandom/1
        pop.v.v local.i3
; let i4 = irandom(-3)
        push.d -3.0
        conv.d.v
        call.i irandom/1
        pop.v.v local.i4
; let i5 = irandom(0)
        push.d 0.0
        conv.d.v
        call.i irandom/1
        pop.v.v local.i5
; let i6 = irandom(1)
        push.d 1.0
        conv.d.v
        call.i irandom/1
        pop.v.v local.i6
; show [i1, i2, i3, i4, i5, i6]
        pushloc.v i6
        pushloc.v i5
        pushloc.v i4
        pushloc.v i3
        pushloc.v i2
        pushloc.v i1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; let k1 = irandom_range(5, 2)
        push.d 2.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i irandom_range/2
        pop.v.v local.k1
; let k2 = irandom_range(2, 5)
        push.d 5.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i irandom_range/2
        pop.v.v local.k2
; let k3 = irandom_range(7, 7)
        push.d 7.0
        conv.d.v
        push.d 7.0
        conv.d.v
        call.i irandom_range/2
        pop.v.v local.k3
; let k4 = irandom_range(-4, 4)
        push.d 4.0
        conv.d.v
        push.d -4.0
        conv.d.v
        call.i irandom_range/2
        pop.v.v local.k4
; show [k1, k2, k3, k4]
        pushloc.v k4
        pushloc.v k3
        pushloc.v k2
        pushloc.v k1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let g1 = random_range(5, 2) * 1000
        push.d 2.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i random_range/2
        push.d 1000.0
        conv.d.v
        mul.v.v
        pop.v.v local.g1
; let g2 = random_range(2, 5) * 1000
        push.d 5.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i random_range/2
        push.d 1000.0
        conv.d.v
        mul.v.v
        pop.v.v local.g2
; show [g1, g2]
        pushloc.v g2
        pushloc.v g1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let c1 = choose("a", "b", "c")
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i choose/3
        pop.v.v local.c1
; let c2 = choose("a", "b", "c")
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i choose/3
        pop.v.v local.c2
; let c3 = choose("a", "b", "c")
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i choose/3
        pop.v.v local.c3
; let c4 = choose("only")
        push.s "only"
        conv.s.v
        call.i choose/1
        pop.v.v local.c4
; let c5 = choose()
        call.i choose/0
        pop.v.v local.c5
; show [c1, c2, c3, c4, c5]
        pushloc.v c5
        pushloc.v c4
        pushloc.v c3
        pushloc.v c2
        pushloc.v c1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show array_shuffle([1, 2, 3, 4, 5, 6, 7, 8])
        push.d 8.0
        conv.d.v
        push.d 7.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/8
        call.i array_shuffle/1
        call.i show_debug_message/1
        popz.v
; let src = ["a", "b", "c", "d", "e"]
        push.s "e"
        conv.s.v
        push.s "d"
        conv.s.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/5
        pop.v.v local.src
; show array_shuffle(src, 3, -3)
        push.d -3.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v src
        call.i array_shuffle/3
        call.i show_debug_message/1
        popz.v
; show src
        pushloc.v src
        call.i show_debug_message/1
        popz.v
; let inplace = [10, 20, 30, 40, 50, 60]
        push.d 60.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i @@NewVXLArray@@/6
        pop.v.v local.inplace
; do array_shuffle_ext(inplace, 1, 4)
        push.d 4.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v inplace
        call.i array_shuffle_ext/3
        popz.v
; show inplace
        pushloc.v inplace
        call.i show_debug_message/1
        popz.v
; The limits: the spans are formed without overflow.
; show irandom_range(i64(-9223372036854775807) - i64(1), i64(9223372036854775807))
        push.l 9223372036854775807
        conv.l.v
        push.l -9223372036854775807
        conv.l.v
        push.l 1
        conv.l.v
        sub.v.v
        call.i irandom_range/2
        call.i show_debug_message/1
        popz.v
; show irandom(i64(9223372036854775807))
        push.l 9223372036854775807
        conv.l.v
        call.i irandom/1
        call.i show_debug_message/1
        popz.v
; The same seed repeats the sequence.
; do random_set_seed(12345)
        push.d 12345.0
        conv.d.v
        call.i random_set_seed/1
        popz.v
; let again = random(1000000)
        push.d 1000000.0
        conv.d.v
        call.i random/1
        pop.v.v local.again
; show again
        pushloc.v again
        call.i show_debug_message/1
        popz.v
; Seeds are unsigned 32-bit; random_set_seed answers 0.
; do random_set_seed(-1)
        push.d -1.0
        conv.d.v
        call.i random_set_seed/1
        popz.v
; show random_get_seed()
        call.i random_get_seed/0
        call.i show_debug_message/1
        popz.v
; do random_set_seed(4294967296 + 7)
        push.d 4294967296.0
        conv.d.v
        push.d 7.0
        conv.d.v
        add.v.v
        call.i random_set_seed/1
        popz.v
; show random_get_seed()
        call.i random_get_seed/0
        call.i show_debug_message/1
        popz.v
; show random_set_seed(3)
        push.d 3.0
        conv.d.v
        call.i random_set_seed/1
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
