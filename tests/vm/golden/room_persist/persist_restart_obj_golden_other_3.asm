; Generated from persist_restart.gold: each statement is the comment above its code.
; show "golden game end"
        push.s "golden game end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
