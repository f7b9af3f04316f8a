; Generated from seqevents.gold: each statement is the comment above its code.
; show "late made by the sequence step"
        push.s "late made by the sequence step"
        conv.s.v
        call.i show_debug_message/1
        popz.v
