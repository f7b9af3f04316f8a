; Generated from netserver.gold: each statement is the comment above its code.
; let t = ds_map_find_value(bltn_async_load, "type")
        push.s "type"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.t
; if t == 1
        pushloc.v t
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; let s = ds_map_find_value(bltn_async_load, "socket")
        push.s "socket"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.s
; let server = ds_map_find_value(bltn_async_load, "id")
        push.s "id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.server
; let head = "socket " + string(s) + " " + ds_map_find_value(bltn_async_load, "ip") + " server " + string(server)
        push.s "socket "
        conv.s.v
        pushloc.v s
        call.i string/1
        add.v.v
        push.s " "
        conv.s.v
        add.v.v
        push.s "ip"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        add.v.v
        push.s " server "
        conv.s.v
        add.v.v
        pushloc.v server
        call.i string/1
        add.v.v
        pop.v.v local.head
; show "connect " + head
        push.s "connect "
        conv.s.v
        pushloc.v head
        add.v.v
        call.i show_debug_message/1
        popz.v
; do ds_map_set(glob_row, s, array_length(glob_lines))
        push.v global.lines
        call.i array_length/1
        pushloc.v s
        push.v global.row
        call.i ds_map_set/3
        popz.v
; do array_push(glob_lines, head)
        pushloc.v head
        push.v global.lines
        call.i array_push/2
        popz.v
; do array_push(glob_counts, 0)
        push.d 0.0
        conv.d.v
        push.v global.counts
        call.i array_push/2
        popz.v
if_end_0:
; if t == 3
        pushloc.v t
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; let s = ds_map_find_value(bltn_async_load, "id")
        push.s "id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.s
; let text = buffer_read(ds_map_find_value(bltn_async_load, "buffer"), 11)
        push.d 11.0
        conv.d.v
        push.s "buffer"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        call.i buffer_read/2
        pop.v.v local.text
; show "data socket " + string(s) + " size " + string(ds_map_find_value(bltn_async_load, "size")) + " " + text
        push.s "data socket "
        conv.s.v
        pushloc.v s
        call.i string/1
        add.v.v
        push.s " size "
        conv.s.v
        add.v.v
        push.s "size"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        call.i string/1
        add.v.v
        push.s " "
        conv.s.v
        add.v.v
        pushloc.v text
        add.v.v
        call.i show_debug_message/1
        popz.v
; let r = ds_map_find_value(glob_row, s)
        pushloc.v s
        push.v global.row
        call.i ds_map_find_value/2
        pop.v.v local.r
; do array_set(glob_counts, r, array_get(glob_counts, r) + 1)
        pushloc.v r
        push.v global.counts
        call.i array_get/2
        push.d 1.0
        conv.d.v
        add.v.v
        pushloc.v r
        push.v global.counts
        call.i array_set/3
        popz.v
; do buffer_seek(glob_out, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v global.out
        call.i buffer_seek/3
        popz.v
; do buffer_write(glob_out, 11, string_upper(text))
        pushloc.v text
        call.i string_upper/1
        push.d 11.0
        conv.d.v
        push.v global.out
        call.i buffer_write/3
        popz.v
; do network_send_packet(s, glob_out, buffer_tell(glob_out))
        push.v global.out
        call.i buffer_tell/1
        push.v global.out
        pushloc.v s
        call.i network_send_packet/3
        popz.v
if_end_1:
; if t == 2
        pushloc.v t
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; let s = ds_map_find_value(bltn_async_load, "socket")
        push.s "socket"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.s
; show "disconnect " + client_line(s, False)
        push.s "disconnect "
        conv.s.v
        push.b false
        conv.b.v
        pushloc.v s
        call.i client_line/2
        add.v.v
        call.i show_debug_message/1
        popz.v
; let r = ds_map_find_value(glob_row, s)
        pushloc.v s
        push.v global.row
        call.i ds_map_find_value/2
        pop.v.v local.r
; do array_set(glob_lines, r, client_line(s, True))
        push.b true
        conv.b.v
        pushloc.v s
        call.i client_line/2
        pushloc.v r
        push.v global.lines
        call.i array_set/3
        popz.v
; do array_set(glob_counts, r, -1)
        push.d -1.0
        conv.d.v
        pushloc.v r
        push.v global.counts
        call.i array_set/3
        popz.v
; let glob_left = glob_left + 1
        push.v global.left
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.left
if_end_2:
