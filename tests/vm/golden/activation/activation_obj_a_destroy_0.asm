; Generated from activation.gold: each statement is the comment above its code.
; show "a destroyed"
        push.s "a destroyed"
        conv.s.v
        call.i show_debug_message/1
        popz.v
