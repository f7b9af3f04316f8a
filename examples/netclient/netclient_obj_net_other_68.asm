; Generated from netclient.gold: each statement is the comment above its code.
; let t = ds_map_find_value(bltn_async_load, "type")
        push.s "type"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.t
; let line = "type " + string(t) + " id " + string(ds_map_find_value(bltn_async_load, "id"))
        push.s "type "
        conv.s.v
        pushloc.v t
        call.i string/1
        add.v.v
        push.s " id "
        conv.s.v
        add.v.v
        push.s "id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        call.i string/1
        add.v.v
        pop.v.v local.line
; if t == 3
        pushloc.v t
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; let b = ds_map_find_value(bltn_async_load, "buffer")
        push.s "buffer"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.b
; let text = buffer_read(b, 11)
        push.d 11.0
        conv.d.v
        pushloc.v b
        call.i buffer_read/2
        pop.v.v local.text
; let line = line + " size " + string(ds_map_find_value(bltn_async_load, "size")) + " " + text
        pushloc.v line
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
        pop.v.v local.line
if_end_0:
; if t == 4
        pushloc.v t
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; let line = line + " succeeded " + string(ds_map_find_value(bltn_async_load, "succeeded"))
        pushloc.v line
        push.s " succeeded "
        conv.s.v
        add.v.v
        push.s "succeeded"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        call.i string/1
        add.v.v
        pop.v.v local.line
if_end_1:
; show line
        pushloc.v line
        call.i show_debug_message/1
        popz.v
; if glob_udp == False
        push.v global.udp
        push.b false
        conv.b.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; do array_push(glob_lines, line)
        pushloc.v line
        push.v global.lines
        call.i array_push/2
        popz.v
if_end_2:
; if glob_udp
        push.v global.udp
        conv.v.b
        bf if_end_3
; if t == 3
        pushloc.v t
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; if text == "pong"
        pushloc.v text
        push.s "pong"
        conv.s.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_5
; if glob_answered == False
        push.v global.answered
        push.b false
        conv.b.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_6
; do array_set(glob_lines, 1, line)
        pushloc.v line
        push.d 1.0
        conv.d.v
        push.v global.lines
        call.i array_set/3
        popz.v
if_end_6:
; let glob_answered = True
        push.b true
        conv.b.v
        pop.v.v global.answered
if_end_5:
; if text == "ping"
        pushloc.v text
        push.s "ping"
        conv.s.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_7
; if glob_pinged == False
        push.v global.pinged
        push.b false
        conv.b.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_8
; do array_set(glob_lines, 0, line)
        pushloc.v line
        push.d 0.0
        conv.d.v
        push.v global.lines
        call.i array_set/3
        popz.v
if_end_8:
; let glob_pinged = True
        push.b true
        conv.b.v
        pop.v.v global.pinged
; do send_udp("pong")
        push.s "pong"
        conv.s.v
        call.i send_udp/1
        popz.v
if_end_7:
if_end_4:
if_end_3:
; if t == 4
        pushloc.v t
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_9
; if ds_map_find_value(bltn_async_load, "succeeded") == 1
        push.s "succeeded"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_10
; do send_text("one")
        push.s "one"
        conv.s.v
        call.i send_text/1
        popz.v
; do send_text("two")
        push.s "two"
        conv.s.v
        call.i send_text/1
        popz.v
; do send_text("three")
        push.s "three"
        conv.s.v
        call.i send_text/1
        popz.v
if_end_10:
if_end_9:
