; Generated from end_requests.gold: each statement is the comment above its code.
; show "t cleanup"
        push.s "t cleanup"
        conv.s.v
        call.i show_debug_message/1
        popz.v
