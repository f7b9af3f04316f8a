; Generated from creation_order.gold: each statement is the comment above its code.
; show "a pre-create event"
        push.s "a pre-create event"
        conv.s.v
        call.i show_debug_message/1
        popz.v
