; Generated from persist_restart.gold: each statement is the comment above its code.
; show "golden game start"
        push.s "golden game start"
        conv.s.v
        call.i show_debug_message/1
        popz.v
