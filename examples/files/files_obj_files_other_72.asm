; Generated from files.gold: each statement is the comment above its code.
; if ds_map_find_value(bltn_async_load, "id") == glob_zip
        push.s "id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.v global.zip
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show "zip:      saved with status " + string(ds_map_find_value(bltn_async_load, "status")) + ", " + string(zip_unzip("files_demo/backup.zip", "files_demo/unpacked")) + " entries unpacked"
        push.s "zip:      saved with status "
        conv.s.v
        push.s "status"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        call.i string/1
        add.v.v
        push.s ", "
        conv.s.v
        add.v.v
        push.s "files_demo/unpacked"
        conv.s.v
        push.s "files_demo/backup.zip"
        conv.s.v
        call.i zip_unzip/2
        call.i string/1
        add.v.v
        push.s " entries unpacked"
        conv.s.v
        add.v.v
        call.i show_debug_message/1
        popz.v
; show ["state.json the same", scr_read("files_demo/unpacked/state.json") == scr_read("files_demo/state.json"), "settings.ini the same", scr_read("files_demo/unpacked/settings.ini") == scr_read("files_demo/settings.ini")]
        push.s "files_demo/unpacked/settings.ini"
        conv.s.v
        call.i scr_read/1
        push.s "files_demo/settings.ini"
        conv.s.v
        call.i scr_read/1
        set.v.v eq
        conv.b.v
        push.s "settings.ini the same"
        conv.s.v
        push.s "files_demo/unpacked/state.json"
        conv.s.v
        call.i scr_read/1
        push.s "files_demo/state.json"
        conv.s.v
        call.i scr_read/1
        set.v.v eq
        conv.b.v
        push.s "state.json the same"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show "unpacked: " + string_replace_all(scr_read("files_demo/unpacked/settings.ini"), chr(13), "")
        push.s "unpacked: "
        conv.s.v
        push.s ""
        conv.s.v
        push.d 13.0
        conv.d.v
        call.i chr/1
        push.s "files_demo/unpacked/settings.ini"
        conv.s.v
        call.i scr_read/1
        call.i string_replace_all/3
        add.v.v
        call.i show_debug_message/1
        popz.v
; let glob_zip_done = 1
        push.d 1.0
        conv.d.v
        pop.v.v global.zip_done
if_end_0:
