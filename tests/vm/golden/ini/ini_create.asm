; Generated from ini.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; write and close: the file is created in the save area and the text returned
; do ini_open("settings/game.ini")
        push.s "settings/game.ini"
        conv.s.v
        call.i ini_open/1
        popz.v
; do ini_write_string("video", "mode", "full")
        push.s "full"
        conv.s.v
        push.s "mode"
        conv.s.v
        push.s "video"
        conv.s.v
        call.i ini_write_string/3
        popz.v
; do ini_write_real("video", "scale", 0.1)
        push.d 0.1
        conv.d.v
        push.s "scale"
        conv.s.v
        push.s "video"
        conv.s.v
        call.i ini_write_real/3
        popz.v
; do ini_write_real("audio", "gain", 2)
        push.d 2.0
        conv.d.v
        push.s "gain"
        conv.s.v
        push.s "audio"
        conv.s.v
        call.i ini_write_real/3
        popz.v
; let text = ini_close()
        call.i ini_close/0
        pop.v.v local.text
; show string_replace_all(text, chr(13), "")
        push.s ""
        conv.s.v
        push.d 13.0
        conv.d.v
        call.i chr/1
        pushloc.v text
        call.i string_replace_all/3
        call.i show_debug_message/1
        popz.v
; show file_exists("settings/game.ini")
        push.s "settings/game.ini"
        conv.s.v
        call.i file_exists/1
        call.i show_debug_message/1
        popz.v
; opening a second file writes the first
; do ini_open("first.ini")
        push.s "first.ini"
        conv.s.v
        call.i ini_open/1
        popz.v
; do ini_write_string("a", "k", "v")
        push.s "v"
        conv.s.v
        push.s "k"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i ini_write_string/3
        popz.v
; do ini_open("second.ini")
        push.s "second.ini"
        conv.s.v
        call.i ini_open/1
        popz.v
; show file_exists("first.ini")
        push.s "first.ini"
        conv.s.v
        call.i file_exists/1
        call.i show_debug_message/1
        popz.v
; do ini_write_string("b", "k", 7)
        push.d 7.0
        conv.d.v
        push.s "k"
        conv.s.v
        push.s "b"
        conv.s.v
        call.i ini_write_string/3
        popz.v
; do ini_close()
        call.i ini_close/0
        popz.v
; reading back: stored texts, defaults printed as values are printed
; do ini_open("settings/game.ini")
        push.s "settings/game.ini"
        conv.s.v
        call.i ini_open/1
        popz.v
; show [ini_read_string("video", "scale", ""), ini_read_real("video", "scale", 0), ini_read_string("audio", "gain", "")]
        push.s ""
        conv.s.v
        push.s "gain"
        conv.s.v
        push.s "audio"
        conv.s.v
        call.i ini_read_string/3
        push.d 0.0
        conv.d.v
        push.s "scale"
        conv.s.v
        push.s "video"
        conv.s.v
        call.i ini_read_real/3
        push.s ""
        conv.s.v
        push.s "scale"
        conv.s.v
        push.s "video"
        conv.s.v
        call.i ini_read_string/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [ini_read_string("video", "none", 7), ini_read_string("video", "none", 2.5), ini_read_real("none", "none", 3)]
        push.d 3.0
        conv.d.v
        push.s "none"
        conv.s.v
        push.s "none"
        conv.s.v
        call.i ini_read_real/3
        push.d 2.5
        conv.d.v
        push.s "none"
        conv.s.v
        push.s "video"
        conv.s.v
        call.i ini_read_string/3
        push.d 7.0
        conv.d.v
        push.s "none"
        conv.s.v
        push.s "video"
        conv.s.v
        call.i ini_read_string/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [ini_key_exists("video", "mode"), ini_key_exists("video", "nope"), ini_section_exists("audio"), ini_section_exists("nope")]
        push.s "nope"
        conv.s.v
        call.i ini_section_exists/1
        push.s "audio"
        conv.s.v
        call.i ini_section_exists/1
        push.s "nope"
        conv.s.v
        push.s "video"
        conv.s.v
        call.i ini_key_exists/2
        push.s "mode"
        conv.s.v
        push.s "video"
        conv.s.v
        call.i ini_key_exists/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do ini_key_delete("video", "mode")
        push.s "mode"
        conv.s.v
        push.s "video"
        conv.s.v
        call.i ini_key_delete/2
        popz.v
; do ini_section_delete("audio")
        push.s "audio"
        conv.s.v
        call.i ini_section_delete/1
        popz.v
; show [ini_key_exists("video", "mode"), ini_section_exists("audio")]
        push.s "audio"
        conv.s.v
        call.i ini_section_exists/1
        push.s "mode"
        conv.s.v
        push.s "video"
        conv.s.v
        call.i ini_key_exists/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; the empty name keeps the current file open
; do ini_open("")
        push.s ""
        conv.s.v
        call.i ini_open/1
        popz.v
; show ini_section_exists("video")
        push.s "video"
        conv.s.v
        call.i ini_section_exists/1
        call.i show_debug_message/1
        popz.v
; do ini_close()
        call.i ini_close/0
        popz.v
; from a string: read like a file, never written
; do ini_open_from_string("[a]" + chr(10) + "b=1" + chr(10))
        push.s "[a]"
        conv.s.v
        push.d 10.0
        conv.d.v
        call.i chr/1
        add.v.v
        push.s "b=1"
        conv.s.v
        add.v.v
        push.d 10.0
        conv.d.v
        call.i chr/1
        add.v.v
        call.i ini_open_from_string/1
        popz.v
; show [ini_read_real("a", "b", 0), ini_read_string("a", "b", "")]
        push.s ""
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i ini_read_string/3
        push.d 0.0
        conv.d.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i ini_read_real/3
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do ini_write_string("a", "c", "2")
        push.s "2"
        conv.s.v
        push.s "c"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i ini_write_string/3
        popz.v
; show string_replace_all(ini_close(), chr(13), "")
        push.s ""
        conv.s.v
        push.d 13.0
        conv.d.v
        call.i chr/1
        call.i ini_close/0
        call.i string_replace_all/3
        call.i show_debug_message/1
        popz.v
; nothing open
; show ini_close()
        call.i ini_close/0
        call.i show_debug_message/1
        popz.v
; try ini_read_string("a", "b", "")
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s ""
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i ini_read_string/3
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
; try ini_write_real("a", "b", 1)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i ini_write_real/3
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
; try ini_key_delete("a", "b")
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i ini_key_delete/2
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
; try ini_section_exists("a")
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "a"
        conv.s.v
        call.i ini_section_exists/1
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
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
