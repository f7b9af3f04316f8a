; Generated from persist_restart.gold: each statement is the comment above its code.
; show "k room end"
        push.s "k room end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
