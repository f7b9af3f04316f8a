; Generated from seqevents.gold: each statement is the comment above its code.
; show "seq clean up"
        push.s "seq clean up"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
