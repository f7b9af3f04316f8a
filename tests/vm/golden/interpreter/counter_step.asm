; Step event: counts the steps, multiplies a running product, prints both each step and ends the
; game after the fourth.
        push.v self.steps
        pushi.e 1
        add.i.v
        pop.v.v self.steps
        push.v self.total
        pushi.e 2
        mul.i.v
        pop.v.v self.total
        push.s "step"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.v self.steps
        call.i show_debug_message/1
        popz.v
        push.v self.total
        call.i show_debug_message/1
        popz.v
        push.v self.steps
        pushi.e 4
        conv.i.v
        set.v.v ge
        bf keep_going
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
keep_going:
