; Draw event of obj_progress: one bar per run under the title, the bar of run n made of n green
; marks (10 x 10 pixels, 12 apart; bar i at y = 40 + 16 i). The bars are also printed once, as
; text lines ("bar #", "bar ##", ...).
; draw_set_colour(c_white); draw_text(8, 8, "Progress: one bar per run")
        push.d 16777215.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
        push.s "Progress: one bar per run"
        conv.s.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_text/3
        popz.v
; draw_set_colour(0x00C000)
        push.d 49152.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
        pushi.e 0
        conv.i.v
        pop.v.v local.i
bars:
; n = buffer_peek(buf, i, buffer_u8); line = "bar "
        pushi.e 1
        conv.i.v
        pushloc.v i
        push.v self.buf
        call.i buffer_peek/3
        pop.v.v local.n
        push.s "bar "
        conv.s.v
        pop.v.v local.line
        pushi.e 0
        conv.i.v
        pop.v.v local.j
marks:
; draw_rectangle(8 + 12 j, 40 + 16 i, 17 + 12 j, 49 + 16 i, false); line += "#"
        push.b false
        conv.b.v
        pushloc.v i
        pushi.e 16
        mul.i.v
        pushi.e 49
        add.i.v
        pushloc.v j
        pushi.e 12
        mul.i.v
        pushi.e 17
        add.i.v
        pushloc.v i
        pushi.e 16
        mul.i.v
        pushi.e 40
        add.i.v
        pushloc.v j
        pushi.e 12
        mul.i.v
        pushi.e 8
        add.i.v
        call.i draw_rectangle/5
        popz.v
        pushloc.v line
        push.s "#"
        conv.s.v
        add.v.v
        pop.v.v local.line
        pushloc.v j
        pushi.e 1
        add.i.v
        pop.v.v local.j
        pushloc.v j
        pushloc.v n
        set.v.v lt
        bt marks
; The line goes out in the first draw only.
        push.v self.drawn
        conv.v.b
        bt next_bar
        pushloc.v line
        call.i show_debug_message/1
        popz.v
next_bar:
        pushloc.v i
        pushi.e 1
        add.i.v
        pop.v.v local.i
        pushloc.v i
        push.v self.bars
        set.v.v lt
        bt bars
        pushi.e 1
        conv.i.v
        pop.v.v self.drawn
