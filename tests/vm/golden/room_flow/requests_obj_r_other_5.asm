; Generated from requests.gold: each statement is the comment above its code.
; show "r room end"
        push.s "r room end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
