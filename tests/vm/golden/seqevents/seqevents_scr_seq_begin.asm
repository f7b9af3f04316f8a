; Generated from seqevents.gold: each statement is the comment above its code.
; if glob_f == 0
        push.v global.f
        push.d 0.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show "seq begin step"
        push.s "seq begin step"
        conv.s.v
        call.i show_debug_message/1
        popz.v
if_end_0:
        push.s "no result"
        conv.s.v
        ret.v
