; Generated from netclient.gold: each statement is the comment above its code.
; The network client demo: host and port come from the launch arguments ("host=H", "port=N"); it
; connects with network_connect_async, sends three framed packets once connected, and draws a line
; for every networking event (type, id, size, payload text). With "udp" it binds "port=N" and
; pings the copy of itself on "peer=M" until that copy answers, drawing the first ping it got and
; the first answer to its own.
; let glob_host = "127.0.0.1"
        push.s "127.0.0.1"
        conv.s.v
        pop.v.v global.host
; let glob_port = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.port
; let glob_peer = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.peer
; let glob_udp = False
        push.b false
        conv.b.v
        pop.v.v global.udp
; let glob_lines = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.lines
; let glob_answered = False
        push.b false
        conv.b.v
        pop.v.v global.answered
; let glob_pinged = False
        push.b false
        conv.b.v
        pop.v.v global.pinged
; for i parameter_count()
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_0:
        pushloc.v i
        call.i parameter_count/0
        set.v.v lt
        bf for_end_0
; let p = parameter_string(i)
        pushloc.v i
        call.i parameter_string/1
        pop.v.v local.p
; if string_copy(p, 1, 5) == "host="
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i string_copy/3
        push.s "host="
        conv.s.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; let glob_host = string_delete(p, 1, 5)
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i string_delete/3
        pop.v.v global.host
if_end_1:
; if string_copy(p, 1, 5) == "port="
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i string_copy/3
        push.s "port="
        conv.s.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; let glob_port = real(string_delete(p, 1, 5))
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i string_delete/3
        call.i real/1
        pop.v.v global.port
if_end_2:
; if string_copy(p, 1, 5) == "peer="
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i string_copy/3
        push.s "peer="
        conv.s.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; let glob_peer = real(string_delete(p, 1, 5))
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i string_delete/3
        call.i real/1
        pop.v.v global.peer
if_end_3:
; if p == "udp"
        pushloc.v p
        push.s "udp"
        conv.s.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; let glob_udp = True
        push.b true
        conv.b.v
        pop.v.v global.udp
if_end_4:
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_0
for_end_0:
; let glob_out = buffer_create(256, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 256.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v global.out
; if glob_udp
        push.v global.udp
        conv.v.b
        bf if_end_5
; let glob_lines = ["", ""]
        push.s ""
        conv.s.v
        push.s ""
        conv.s.v
        call.i @@NewVXLArray@@/2
        pop.v.v global.lines
; let glob_sock = network_create_socket_ext(1, glob_port)
        push.v global.port
        push.d 1.0
        conv.d.v
        call.i network_create_socket_ext/2
        pop.v.v global.sock
; show "udp socket " + string(glob_sock) + " on " + string(glob_port)
        push.s "udp socket "
        conv.s.v
        push.v global.sock
        call.i string/1
        add.v.v
        push.s " on "
        conv.s.v
        add.v.v
        push.v global.port
        call.i string/1
        add.v.v
        call.i show_debug_message/1
        popz.v
if_end_5:
; if glob_udp == False
        push.v global.udp
        push.b false
        conv.b.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_6
; let glob_sock = network_create_socket(0)
        push.d 0.0
        conv.d.v
        call.i network_create_socket/1
        pop.v.v global.sock
; show "connect " + string(network_connect_async(glob_sock, glob_host, glob_port))
        push.s "connect "
        conv.s.v
        push.v global.port
        push.v global.host
        push.v global.sock
        call.i network_connect_async/3
        call.i string/1
        add.v.v
        call.i show_debug_message/1
        popz.v
if_end_6:
