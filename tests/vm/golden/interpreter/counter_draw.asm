; Draw event: runs in the frame's draw pass after the step; prints the step count it sees.
        push.s "draw"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.v self.steps
        call.i show_debug_message/1
        popz.v
