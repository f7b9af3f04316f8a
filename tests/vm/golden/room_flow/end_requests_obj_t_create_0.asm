; Generated from end_requests.gold: each statement is the comment above its code.
; show "t create"
        push.s "t create"
        conv.s.v
        call.i show_debug_message/1
        popz.v
