; Generated from netclient.gold: each statement is the comment above its code.
; if glob_udp
        push.v global.udp
        conv.v.b
        bf if_end_0
; if glob_answered == False
        push.v global.answered
        push.b false
        conv.b.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do send_udp("ping")
        push.s "ping"
        conv.s.v
        call.i send_udp/1
        popz.v
if_end_1:
if_end_0:
