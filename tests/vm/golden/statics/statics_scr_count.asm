; Generated from statics.gold: each statement is the comment above its code.
; static calls = 10
        isstaticok
        bt static_done_0
        push.d 10.0
        conv.d.v
        pop.v.v static.calls
        setstatic
static_done_0:
; let stat_calls = stat_calls + 1
        push.v static.calls
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v static.calls
; return stat_calls
        push.v static.calls
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
