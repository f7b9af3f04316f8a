; Generated from room_persist.gold: each statement is the comment above its code.
; show "placed cleanup"
        push.s "placed cleanup"
        conv.s.v
        call.i show_debug_message/1
        popz.v
