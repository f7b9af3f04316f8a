; try { return scr_fail(); } catch (e) { return e.message; }
; The catch offset is the byte offset of the `catch` label (word 19 = byte 76).
        push.i -1
        conv.i.v
        push.i 76
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_fail/0
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        push.s "no error"
        conv.s.v
        ret.v
catch:
        pop.v.v local.e
        call.i @@finish_catch@@/0
        popz.v
        pushloc.v e
        pushi.e -9
        push.v stack.message
        ret.v
