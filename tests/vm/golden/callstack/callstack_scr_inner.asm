; Generated from callstack.gold: each statement is the comment above its code.
; return debug_get_callstack()
        call.i debug_get_callstack/0
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
