; Generated from room_persist.gold: each statement is the comment above its code.
; show "placed room end"
        push.s "placed room end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
