; Generated from netserver.gold: each statement is the comment above its code.
; The network server demo: a framed server on "port=N" and a WebSocket one (type 6) on "wsport=M",
; from the launch arguments, up to four clients each. Every packet is answered in upper case; a
; line is printed for each connect, packet and disconnect, and the window lists the clients seen
; (socket, address, server, packets, whether gone). With "quit=K" the game ends once K clients
; have left, after drawing them gone.
; let glob_port = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.port
; let glob_wsport = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.wsport
; let glob_quit = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.quit
; let glob_left = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.left
; let glob_lines = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.lines
; let glob_counts = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.counts
; let glob_row = ds_map_create()
        call.i ds_map_create/0
        pop.v.v global.row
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
        bf if_end_1
; let glob_port = real(string_delete(p, 1, 5))
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i string_delete/3
        call.i real/1
        pop.v.v global.port
if_end_1:
; if string_copy(p, 1, 7) == "wsport="
        push.d 7.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i string_copy/3
        push.s "wsport="
        conv.s.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; let glob_wsport = real(string_delete(p, 1, 7))
        push.d 7.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i string_delete/3
        call.i real/1
        pop.v.v global.wsport
if_end_2:
; if string_copy(p, 1, 5) == "quit="
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i string_copy/3
        push.s "quit="
        conv.s.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; let glob_quit = real(string_delete(p, 1, 5))
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v p
        call.i string_delete/3
        call.i real/1
        pop.v.v global.quit
if_end_3:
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
; let glob_framed = network_create_server(0, glob_port, 4)
        push.d 4.0
        conv.d.v
        push.v global.port
        push.d 0.0
        conv.d.v
        call.i network_create_server/3
        pop.v.v global.framed
; show "framed server " + string(glob_framed) + " listening"
        push.s "framed server "
        conv.s.v
        push.v global.framed
        call.i string/1
        add.v.v
        push.s " listening"
        conv.s.v
        add.v.v
        call.i show_debug_message/1
        popz.v
; let glob_ws = network_create_server(6, glob_wsport, 4)
        push.d 4.0
        conv.d.v
        push.v global.wsport
        push.d 6.0
        conv.d.v
        call.i network_create_server/3
        pop.v.v global.ws
; show "ws server " + string(glob_ws) + " listening"
        push.s "ws server "
        conv.s.v
        push.v global.ws
        call.i string/1
        add.v.v
        push.s " listening"
        conv.s.v
        add.v.v
        call.i show_debug_message/1
        popz.v
