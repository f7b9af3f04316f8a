; Generated from files.gold: each statement is the comment above its code.
; The files demo: a game state saved as JSON in the save area, read back line by line and parsed,
; settings kept in an ini file, both packed into a zip archive that is unpacked again to check it,
; and the first 30 frames recorded as a GIF. Everything it finds is printed.
; do directory_destroy("files_demo")
        push.s "files_demo"
        conv.s.v
        call.i directory_destroy/1
        popz.v
; let glob_state = struct("player", "Ada", "level", 7, "gold", 1250.5, "position", struct("x", 120, "y", 64.25), "inventory", ["sword", "shield", "potion"], "best_lap", nan, "seed", i64(9007199254740993))
        push.l 9007199254740993
        conv.l.v
        push.s "seed"
        conv.s.v
        push.d nan
        conv.d.v
        push.s "best_lap"
        conv.s.v
        push.s "potion"
        conv.s.v
        push.s "shield"
        conv.s.v
        push.s "sword"
        conv.s.v
        call.i @@NewVXLArray@@/3
        push.s "inventory"
        conv.s.v
        push.d 64.25
        conv.d.v
        push.s "y"
        conv.s.v
        push.d 120.0
        conv.d.v
        push.s "x"
        conv.s.v
        call.i @@NewObject@@/4
        push.s "position"
        conv.s.v
        push.d 1250.5
        conv.d.v
        push.s "gold"
        conv.s.v
        push.d 7.0
        conv.d.v
        push.s "level"
        conv.s.v
        push.s "Ada"
        conv.s.v
        push.s "player"
        conv.s.v
        call.i @@NewObject@@/14
        pop.v.v global.state
; let glob_text = json_stringify(glob_state)
        push.v global.state
        call.i json_stringify/1
        pop.v.v global.text
; show "saved:    " + glob_text
        push.s "saved:    "
        conv.s.v
        push.v global.text
        add.v.v
        call.i show_debug_message/1
        popz.v
; let t = file_text_open_write("files_demo/state.json")
        push.s "files_demo/state.json"
        conv.s.v
        call.i file_text_open_write/1
        pop.v.v local.t
; do file_text_write_string(t, json_stringify(glob_state, True))
        push.b true
        conv.b.v
        push.v global.state
        call.i json_stringify/2
        pushloc.v t
        call.i file_text_write_string/2
        popz.v
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; back from the file, one line at a time
; let t = file_text_open_read("files_demo/state.json")
        push.s "files_demo/state.json"
        conv.s.v
        call.i file_text_open_read/1
        pop.v.v local.t
; let back = ""
        push.s ""
        conv.s.v
        pop.v.v local.back
; let lines = 0
        push.d 0.0
        conv.d.v
        pop.v.v local.lines
; for i 100
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_0:
        pushloc.v i
        push.d 100.0
        conv.d.v
        set.v.v lt
        bf for_end_0
; if file_text_eof(t) == 0
        pushloc.v t
        call.i file_text_eof/1
        push.d 0.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; let back = back + file_text_readln(t)
        pushloc.v back
        pushloc.v t
        call.i file_text_readln/1
        add.v.v
        pop.v.v local.back
; let lines = lines + 1
        pushloc.v lines
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.lines
if_end_1:
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_0
for_end_0:
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; let glob_restored = json_parse(back)
        pushloc.v back
        call.i json_parse/1
        pop.v.v global.restored
; show "read:     " + string(lines) + " lines, " + string(string_byte_length(back)) + " bytes"
        push.s "read:     "
        conv.s.v
        pushloc.v lines
        call.i string/1
        add.v.v
        push.s " lines, "
        conv.s.v
        add.v.v
        pushloc.v back
        call.i string_byte_length/1
        call.i string/1
        add.v.v
        push.s " bytes"
        conv.s.v
        add.v.v
        call.i show_debug_message/1
        popz.v
; show "restored: " + json_stringify(glob_restored)
        push.s "restored: "
        conv.s.v
        push.v global.restored
        call.i json_stringify/1
        add.v.v
        call.i show_debug_message/1
        popz.v
; show ["same text", json_stringify(glob_restored) == glob_text, "best lap NaN", is_nan(glob_restored.best_lap), "seed int64", is_int64(glob_restored.seed)]
        push.v global.restored
        pushi.e -9
        push.v stack.seed
        call.i is_int64/1
        push.s "seed int64"
        conv.s.v
        push.v global.restored
        pushi.e -9
        push.v stack.best_lap
        call.i is_nan/1
        push.s "best lap NaN"
        conv.s.v
        push.v global.restored
        call.i json_stringify/1
        push.v global.text
        set.v.v eq
        conv.b.v
        push.s "same text"
        conv.s.v
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show "player " + glob_restored.player + " at " + string(glob_restored.position.x) + ", " + string(glob_restored.position.y) + " with " + string(array_length(glob_restored.inventory)) + " items"
        push.s "player "
        conv.s.v
        push.v global.restored
        pushi.e -9
        push.v stack.player
        add.v.v
        push.s " at "
        conv.s.v
        add.v.v
        push.v global.restored
        pushi.e -9
        push.v stack.position
        pushi.e -9
        push.v stack.x
        call.i string/1
        add.v.v
        push.s ", "
        conv.s.v
        add.v.v
        push.v global.restored
        pushi.e -9
        push.v stack.position
        pushi.e -9
        push.v stack.y
        call.i string/1
        add.v.v
        push.s " with "
        conv.s.v
        add.v.v
        push.v global.restored
        pushi.e -9
        push.v stack.inventory
        call.i array_length/1
        call.i string/1
        add.v.v
        push.s " items"
        conv.s.v
        add.v.v
        call.i show_debug_message/1
        popz.v
; settings in an ini file
; do ini_open("files_demo/settings.ini")
        push.s "files_demo/settings.ini"
        conv.s.v
        call.i ini_open/1
        popz.v
; do ini_write_real("audio", "volume", 0.8)
        push.d 0.8
        conv.d.v
        push.s "volume"
        conv.s.v
        push.s "audio"
        conv.s.v
        call.i ini_write_real/3
        popz.v
; do ini_write_string("player", "name", glob_restored.player)
        push.v global.restored
        pushi.e -9
        push.v stack.player
        push.s "name"
        conv.s.v
        push.s "player"
        conv.s.v
        call.i ini_write_string/3
        popz.v
; do ini_close()
        call.i ini_close/0
        popz.v
; both files packed into an archive; the end comes as a save/load event
; let z = zip_create()
        call.i zip_create/0
        pop.v.v local.z
; do zip_add_file(z, "state.json", "files_demo/state.json")
        push.s "files_demo/state.json"
        conv.s.v
        push.s "state.json"
        conv.s.v
        pushloc.v z
        call.i zip_add_file/3
        popz.v
; do zip_add_file(z, "settings.ini", "files_demo/settings.ini")
        push.s "files_demo/settings.ini"
        conv.s.v
        push.s "settings.ini"
        conv.s.v
        pushloc.v z
        call.i zip_add_file/3
        popz.v
; let glob_zip = zip_save(z, "files_demo/backup.zip")
        push.s "files_demo/backup.zip"
        conv.s.v
        pushloc.v z
        call.i zip_save/2
        pop.v.v global.zip
; let glob_zip_done = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.zip_done
; the first 30 frames of the game as a GIF
; let glob_gif = gif_open(320, 240)
        push.d 240.0
        conv.d.v
        push.d 320.0
        conv.d.v
        call.i gif_open/2
        pop.v.v global.gif
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
; let glob_added = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.added
