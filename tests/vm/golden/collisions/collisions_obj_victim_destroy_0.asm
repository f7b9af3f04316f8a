; Generated from collisions.gold: each statement is the comment above its code.
; show "victim destroyed"
        push.s "victim destroyed"
        conv.s.v
        call.i show_debug_message/1
        popz.v
