; Generated from room_persist.gold: each statement is the comment above its code.
; show "keep cleanup"
        push.s "keep cleanup"
        conv.s.v
        call.i show_debug_message/1
        popz.v
