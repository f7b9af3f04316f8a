; Generated from activation.gold: each statement is the comment above its code.
; show "a cleaned up"
        push.s "a cleaned up"
        conv.s.v
        call.i show_debug_message/1
        popz.v
