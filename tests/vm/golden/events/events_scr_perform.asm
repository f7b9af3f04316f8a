; Generated from events.gold: each statement is the comment above its code.
; do event_user(5)
        push.d 5.0
        conv.d.v
        call.i event_user/1
        popz.v
; return 0
        push.d 0.0
        conv.d.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
