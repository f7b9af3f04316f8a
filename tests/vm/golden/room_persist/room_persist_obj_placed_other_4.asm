; Generated from room_persist.gold: each statement is the comment above its code.
; show "placed room start"
        push.s "placed room start"
        conv.s.v
        call.i show_debug_message/1
        popz.v
