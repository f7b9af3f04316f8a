; Generated from leaving.gold: each statement is the comment above its code.
; show "p cleanup"
        push.s "p cleanup"
        conv.s.v
        call.i show_debug_message/1
        popz.v
