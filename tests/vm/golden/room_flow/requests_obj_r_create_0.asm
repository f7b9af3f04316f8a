; Generated from requests.gold: each statement is the comment above its code.
; show "r create"
        push.s "r create"
        conv.s.v
        call.i show_debug_message/1
        popz.v
