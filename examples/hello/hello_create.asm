; Create event of obj_hello: print a line and start counting steps.
        push.s "Hello from the demo game"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        pushi.e 3
        pop.v.i self.steps_left
