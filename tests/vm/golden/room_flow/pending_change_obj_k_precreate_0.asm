; Generated from pending_change.gold: each statement is the comment above its code.
; show "k precreate"
        push.s "k precreate"
        conv.s.v
        call.i show_debug_message/1
        popz.v
