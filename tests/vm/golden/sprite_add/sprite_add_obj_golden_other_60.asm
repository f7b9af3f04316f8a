; Generated from sprite_add.gold: each statement is the comment above its code.
; let glob_seen = glob_seen + 1
        push.v global.seen
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.seen
; let line = [ds_map_find_value(bltn_async_load, "filename"), ds_map_find_value(bltn_async_load, "id"), ds_map_find_value(bltn_async_load, "http_status"), ds_map_find_value(bltn_async_load, "status")]
        push.s "status"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "http_status"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "filename"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        call.i @@NewVXLArray@@/4
        pop.v.v local.line
; if ds_map_find_value(bltn_async_load, "id") == -1
        push.s "id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.d -1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do array_set(glob_events, 0, line)
        pushloc.v line
        push.d 0.0
        conv.d.v
        push.v global.events
        call.i array_set/3
        popz.v
if_end_0:
; if ds_map_find_value(bltn_async_load, "id") == glob_web
        push.s "id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.v global.web
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do array_set(glob_events, 1, line)
        pushloc.v line
        push.d 1.0
        conv.d.v
        push.v global.events
        call.i array_set/3
        popz.v
if_end_1:
; if glob_seen == 2
        push.v global.seen
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; the missing file's event, then the download's (nothing listens there: no status, no frames)
; show glob_events
        push.v global.events
        call.i show_debug_message/1
        popz.v
; show [sprite_exists(glob_web), sprite_get_number(glob_web)]
        push.v global.web
        call.i sprite_get_number/1
        push.v global.web
        call.i sprite_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_2:
