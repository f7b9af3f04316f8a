; Draw event of obj_progress: one bar per run, the bar of run n made of n marks, shown once.
; (Drawn as text lines: the drawing built-ins are not in the runner yet.)
        push.v self.drawn
        conv.v.b
        bt done
        pushi.e 1
        conv.i.v
        pop.v.v self.drawn
        pushi.e 0
        conv.i.v
        pop.v.v local.i
bars:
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
        pushloc.v line
        call.i show_debug_message/1
        popz.v
        pushloc.v i
        pushi.e 1
        add.i.v
        pop.v.v local.i
        pushloc.v i
        push.v self.bars
        set.v.v lt
        bt bars
done:
