; Generated from zip.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; sources in the save area
; let t = file_text_open_write("zsrc/a.txt")
        push.s "zsrc/a.txt"
        conv.s.v
        call.i file_text_open_write/1
        pop.v.v local.t
; do file_text_write_string(t, "alpha")
        push.s "alpha"
        conv.s.v
        pushloc.v t
        call.i file_text_write_string/2
        popz.v
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; let t = file_text_open_write("zsrc/b.txt")
        push.s "zsrc/b.txt"
        conv.s.v
        call.i file_text_open_write/1
        pop.v.v local.t
; do file_text_write_string(t, "beta" + chr(10) + "second line")
        push.s "beta"
        conv.s.v
        push.d 10.0
        conv.d.v
        call.i chr/1
        add.v.v
        push.s "second line"
        conv.s.v
        add.v.v
        pushloc.v t
        call.i file_text_write_string/2
        popz.v
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; an archive of two files: zip_save answers an id at once; the end comes as event 72
; let z = zip_create(5)
        push.d 5.0
        conv.d.v
        call.i zip_create/1
        pop.v.v local.z
; show [zip_add_file(z, "a.txt", "zsrc/a.txt"), zip_add_file(z, "dir/b.txt", "zsrc/b.txt", 9)]
        push.d 9.0
        conv.d.v
        push.s "zsrc/b.txt"
        conv.s.v
        push.s "dir/b.txt"
        conv.s.v
        pushloc.v z
        call.i zip_add_file/4
        push.s "zsrc/a.txt"
        conv.s.v
        push.s "a.txt"
        conv.s.v
        pushloc.v z
        call.i zip_add_file/3
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let glob_pack = zip_save(z, "out/pack.zip")
        push.s "out/pack.zip"
        conv.s.v
        pushloc.v z
        call.i zip_save/2
        pop.v.v global.pack
; show glob_pack >= 0
        push.v global.pack
        push.d 0.0
        conv.d.v
        set.v.v ge
        conv.b.v
        call.i show_debug_message/1
        popz.v
; while it saves, neither a second save nor a new file is taken
; try zip_save(z, "again.zip")
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "again.zip"
        conv.s.v
        pushloc.v z
        call.i zip_save/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_0
try_catch_0:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_0:
; try zip_add_file(z, "c.txt", "zsrc/a.txt")
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "zsrc/a.txt"
        conv.s.v
        push.s "c.txt"
        conv.s.v
        pushloc.v z
        call.i zip_add_file/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_1
try_catch_1:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_1:
; no entries: -1 and no event
; show zip_save(zip_create(), "empty.zip")
        push.s "empty.zip"
        conv.s.v
        call.i zip_create/0
        call.i zip_save/2
        call.i show_debug_message/1
        popz.v
; a missing source: an id, then the event with status -1
; let bad = zip_create(12)
        push.d 12.0
        conv.d.v
        call.i zip_create/1
        pop.v.v local.bad
; do zip_add_file(bad, "x.txt", "zsrc/none.txt")
        push.s "zsrc/none.txt"
        conv.s.v
        push.s "x.txt"
        conv.s.v
        pushloc.v bad
        call.i zip_add_file/3
        popz.v
; let glob_bad = zip_save(bad, "bad.zip")
        push.s "bad.zip"
        conv.s.v
        pushloc.v bad
        call.i zip_save/2
        pop.v.v global.bad
; show [glob_bad > glob_pack]
        push.v global.bad
        push.v global.pack
        set.v.v gt
        conv.b.v
        call.i @@NewVXLArray@@/1
        call.i show_debug_message/1
        popz.v
; argument checks
; try zip_add_file(z, "a")
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "a"
        conv.s.v
        pushloc.v z
        call.i zip_add_file/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_2
try_catch_2:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_2:
; try zip_add_file(5, "a", "b")
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        push.d 5.0
        conv.d.v
        call.i zip_add_file/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_3
try_catch_3:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_3:
; try zip_add_file(bad, 1, "b")
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "b"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v bad
        call.i zip_add_file/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_4
try_catch_4:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_4:
; try zip_add_file(bad, "a", 2)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.s "a"
        conv.s.v
        pushloc.v bad
        call.i zip_add_file/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_5
try_catch_5:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_5:
; try zip_save(z)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v z
        call.i zip_save/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_6
try_catch_6:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_6:
; try zip_save(5, "x.zip")
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x.zip"
        conv.s.v
        push.d 5.0
        conv.d.v
        call.i zip_save/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_7
try_catch_7:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_7:
; try zip_save(bad, 7)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 7.0
        conv.d.v
        pushloc.v bad
        call.i zip_save/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_8
try_catch_8:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_8:
; let glob_seen = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.seen
; let glob_status = [9, 9]
        push.d 9.0
        conv.d.v
        push.d 9.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pop.v.v global.status
