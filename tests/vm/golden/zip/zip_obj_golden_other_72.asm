; Generated from zip.gold: each statement is the comment above its code.
; let id = ds_map_find_value(bltn_async_load, "id")
        push.s "id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.id
; if id == glob_pack
        pushloc.v id
        push.v global.pack
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do array_set(glob_status, 0, ds_map_find_value(bltn_async_load, "status"))
        push.s "status"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.d 0.0
        conv.d.v
        push.v global.status
        call.i array_set/3
        popz.v
if_end_0:
; if id == glob_bad
        pushloc.v id
        push.v global.bad
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do array_set(glob_status, 1, ds_map_find_value(bltn_async_load, "status"))
        push.s "status"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.d 1.0
        conv.d.v
        push.v global.status
        call.i array_set/3
        popz.v
if_end_1:
; let glob_seen = glob_seen + 1
        push.v global.seen
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.seen
; if glob_seen == 2
        push.v global.seen
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; show ["status of the archive, of the missing source", glob_status]
        push.v global.status
        push.s "status of the archive, of the missing source"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show [zip_unzip("out/pack.zip", "unpacked"), file_exists("bad.zip"), file_exists("empty.zip")]
        push.s "empty.zip"
        conv.s.v
        call.i file_exists/1
        push.s "bad.zip"
        conv.s.v
        call.i file_exists/1
        push.s "unpacked"
        conv.s.v
        push.s "out/pack.zip"
        conv.s.v
        call.i zip_unzip/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [scr_read("unpacked/a.txt") == scr_read("zsrc/a.txt"), scr_read("unpacked/dir/b.txt") == scr_read("zsrc/b.txt")]
        push.s "unpacked/dir/b.txt"
        conv.s.v
        call.i scr_read/1
        push.s "zsrc/b.txt"
        conv.s.v
        call.i scr_read/1
        set.v.v eq
        conv.b.v
        push.s "unpacked/a.txt"
        conv.s.v
        call.i scr_read/1
        push.s "zsrc/a.txt"
        conv.s.v
        call.i scr_read/1
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show scr_read("unpacked/dir/b.txt")
        push.s "unpacked/dir/b.txt"
        conv.s.v
        call.i scr_read/1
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
