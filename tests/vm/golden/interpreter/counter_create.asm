; Create event: a counted loop over a local builds a sum in an instance variable; strings join;
; a comparison picks a branch. Each result is printed.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "create"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        pushi.e 0
        conv.i.v
        pop.v.v local.i
        pushi.e 0
        conv.i.v
        pop.v.v self.total
top:
        pushloc.v i
        pushi.e 1
        add.i.v
        pop.v.v local.i
        push.v self.total
        pushloc.v i
        add.v.v
        pop.v.v self.total
        pushloc.v i
        pushi.e 10
        conv.i.v
        set.v.v lt
        bt top
        push.v self.total
        call.i show_debug_message/1
        popz.v
        push.s "ab"
        conv.s.v
        push.s "cd"
        conv.s.v
        add.v.v
        call.i show_debug_message/1
        popz.v
        push.v self.total
        pushi.e 50
        conv.i.v
        set.v.v gt
        bf small
        push.s "big"
        conv.s.v
        call.i show_debug_message/1
        popz.v
small:
        pushi.e 0
        conv.i.v
        pop.v.v self.steps
