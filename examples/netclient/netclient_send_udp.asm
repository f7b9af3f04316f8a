; Generated from netclient.gold: each statement is the comment above its code.
; do buffer_seek(glob_out, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v global.out
        call.i buffer_seek/3
        popz.v
; do buffer_write(glob_out, 11, text)
        push.v arguments.argument0
        push.d 11.0
        conv.d.v
        push.v global.out
        call.i buffer_write/3
        popz.v
; return network_send_udp(glob_sock, glob_host, glob_peer, glob_out, buffer_tell(glob_out))
        push.v global.out
        call.i buffer_tell/1
        push.v global.out
        push.v global.peer
        push.v global.host
        push.v global.sock
        call.i network_send_udp/5
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
