; The math demo's controller, create event. It seeds the generator, prints the seeded sequence of
; the random built-ins, and lays out the picture: a seeded scatter of points, a star whose corners
; come from lengthdir_x / lengthdir_y, and bars ordered tallest first by array_sort with a comparison
; script. The layout is printed too; drawing it waits for the drawing built-ins. Each statement is
; the comment above its code.
; A seeded run: the same numbers on every run and every machine.
; do random_set_seed(12345)
        push.d 12345.0
        conv.d.v
        call.i random_set_seed/1
        popz.v
; let r1 = random(100)
        push.d 100.0
        conv.d.v
        call.i random/1
        pop.v.v local.r1
; let r2 = random(100)
        push.d 100.0
        conv.d.v
        call.i random/1
        pop.v.v local.r2
; let r3 = random(100)
        push.d 100.0
        conv.d.v
        call.i random/1
        pop.v.v local.r3
; show ["random", r1, r2, r3]
        pushloc.v r3
        pushloc.v r2
        pushloc.v r1
        push.s "random"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let i1 = irandom(9)
        push.d 9.0
        conv.d.v
        call.i irandom/1
        pop.v.v local.i1
; let i2 = irandom(9)
        push.d 9.0
        conv.d.v
        call.i irandom/1
        pop.v.v local.i2
; let i3 = irandom(9)
        push.d 9.0
        conv.d.v
        call.i irandom/1
        pop.v.v local.i3
; show ["irandom", i1, i2, i3]
        pushloc.v i3
        pushloc.v i2
        pushloc.v i1
        push.s "irandom"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let k1 = irandom_range(-5, 5)
        push.d 5.0
        conv.d.v
        push.d -5.0
        conv.d.v
        call.i irandom_range/2
        pop.v.v local.k1
; let k2 = irandom_range(-5, 5)
        push.d 5.0
        conv.d.v
        push.d -5.0
        conv.d.v
        call.i irandom_range/2
        pop.v.v local.k2
; let k3 = irandom_range(-5, 5)
        push.d 5.0
        conv.d.v
        push.d -5.0
        conv.d.v
        call.i irandom_range/2
        pop.v.v local.k3
; show ["irandom_range", k1, k2, k3]
        pushloc.v k3
        pushloc.v k2
        pushloc.v k1
        push.s "irandom_range"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let c1 = choose("red", "green", "blue")
        push.s "blue"
        conv.s.v
        push.s "green"
        conv.s.v
        push.s "red"
        conv.s.v
        call.i choose/3
        pop.v.v local.c1
; let c2 = choose("red", "green", "blue")
        push.s "blue"
        conv.s.v
        push.s "green"
        conv.s.v
        push.s "red"
        conv.s.v
        call.i choose/3
        pop.v.v local.c2
; show ["choose", c1, c2]
        pushloc.v c2
        pushloc.v c1
        push.s "choose"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show ["shuffle", array_shuffle([1, 2, 3, 4, 5, 6])]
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
        call.i @@NewVXLArray@@/6
        call.i array_shuffle/1
        push.s "shuffle"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; The scatter: twelve seeded points in the room.
; let self.scatter_x = []
        call.i @@NewVXLArray@@/0
        pop.v.v self.scatter_x
; let self.scatter_y = []
        call.i @@NewVXLArray@@/0
        pop.v.v self.scatter_y
; for p 12
        push.d 0.0
        conv.d.v
        pop.v.v local.p
for_top_0:
        pushloc.v p
        push.d 12.0
        conv.d.v
        set.v.v lt
        bf for_end_0
; do array_push(self.scatter_x, irandom(319))
        push.d 319.0
        conv.d.v
        call.i irandom/1
        push.v self.scatter_x
        call.i array_push/2
        popz.v
; do array_push(self.scatter_y, irandom(239))
        push.d 239.0
        conv.d.v
        call.i irandom/1
        push.v self.scatter_y
        call.i array_push/2
        popz.v
        pushloc.v p
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.p
        b for_top_0
for_end_0:
; show ["scatter x", self.scatter_x]
        push.v self.scatter_x
        push.s "scatter x"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show ["scatter y", self.scatter_y]
        push.v self.scatter_y
        push.s "scatter y"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; The star: ten corners around the room's middle, long and short arms in turn, drawn by lengthdir.
; let self.star = []
        call.i @@NewVXLArray@@/0
        pop.v.v self.star
; for k 10
        push.d 0.0
        conv.d.v
        pop.v.v local.k
for_top_1:
        pushloc.v k
        push.d 10.0
        conv.d.v
        set.v.v lt
        bf for_end_1
; let radius = 60 - (k % 2) * 35
        push.d 60.0
        conv.d.v
        pushloc.v k
        push.d 2.0
        conv.d.v
        mod.v.v
        push.d 35.0
        conv.d.v
        mul.v.v
        sub.v.v
        pop.v.v local.radius
; do array_push(self.star, round(160 + lengthdir_x(radius, 90 + k * 36)))
        push.d 160.0
        conv.d.v
        push.d 90.0
        conv.d.v
        pushloc.v k
        push.d 36.0
        conv.d.v
        mul.v.v
        add.v.v
        pushloc.v radius
        call.i lengthdir_x/2
        add.v.v
        call.i round/1
        push.v self.star
        call.i array_push/2
        popz.v
; do array_push(self.star, round(120 + lengthdir_y(radius, 90 + k * 36)))
        push.d 120.0
        conv.d.v
        push.d 90.0
        conv.d.v
        pushloc.v k
        push.d 36.0
        conv.d.v
        mul.v.v
        add.v.v
        pushloc.v radius
        call.i lengthdir_y/2
        add.v.v
        call.i round/1
        push.v self.star
        call.i array_push/2
        popz.v
        pushloc.v k
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.k
        b for_top_1
for_end_1:
; show ["star", self.star]
        push.v self.star
        push.s "star"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; The bars: eight seeded heights, tallest first through a comparison function.
; let self.bars = []
        call.i @@NewVXLArray@@/0
        pop.v.v self.bars
; for b 8
        push.d 0.0
        conv.d.v
        pop.v.v local.b
for_top_2:
        pushloc.v b
        push.d 8.0
        conv.d.v
        set.v.v lt
        bf for_end_2
; do array_push(self.bars, irandom_range(10, 100))
        push.d 100.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i irandom_range/2
        push.v self.bars
        call.i array_push/2
        popz.v
        pushloc.v b
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.b
        b for_top_2
for_end_2:
; do array_sort(self.bars, scr_taller_first)
        push.i @scr_taller_first
        conv.i.v
        push.v self.bars
        call.i array_sort/2
        popz.v
; show ["bars", self.bars]
        push.v self.bars
        push.s "bars"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
