; Generated from filenames.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; file names are taken apart as text: the last dot anywhere is the extension's
; show [filename_change_ext("a.txt", ".png"), filename_change_ext("a.txt", "png"), filename_change_ext("a", "png"), filename_change_ext("a", ".png"), filename_change_ext("dir.old/file", ".x"), filename_change_ext("a.txt", "")]
        push.s ""
        conv.s.v
        push.s "a.txt"
        conv.s.v
        call.i filename_change_ext/2
        push.s ".x"
        conv.s.v
        push.s "dir.old/file"
        conv.s.v
        call.i filename_change_ext/2
        push.s ".png"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i filename_change_ext/2
        push.s "png"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i filename_change_ext/2
        push.s "png"
        conv.s.v
        push.s "a.txt"
        conv.s.v
        call.i filename_change_ext/2
        push.s ".png"
        conv.s.v
        push.s "a.txt"
        conv.s.v
        call.i filename_change_ext/2
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [filename_ext("archive.tar.gz"), filename_ext("noext"), filename_ext("dir.d/file"), filename_name("a/b\\c.txt"), filename_name("plain")]
        push.s "plain"
        conv.s.v
        call.i filename_name/1
        push.s "a/b\\c.txt"
        conv.s.v
        call.i filename_name/1
        push.s "dir.d/file"
        conv.s.v
        call.i filename_ext/1
        push.s "noext"
        conv.s.v
        call.i filename_ext/1
        push.s "archive.tar.gz"
        conv.s.v
        call.i filename_ext/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [filename_path("saves/game.dat"), filename_dir("saves/game.dat"), filename_path(""), filename_dir("deep/er/"), filename_drive("C:/x")]
        push.s "C:/x"
        conv.s.v
        call.i filename_drive/1
        push.s "deep/er/"
        conv.s.v
        call.i filename_dir/1
        push.s ""
        conv.s.v
        call.i filename_path/1
        push.s "saves/game.dat"
        conv.s.v
        call.i filename_dir/1
        push.s "saves/game.dat"
        conv.s.v
        call.i filename_path/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; a bare name is looked up: its real folder (the save area's or the bundle's), or "" when it exists nowhere
; show [filename_dir("nowhere.txt"), filename_path("nowhere.txt")]
        push.s "nowhere.txt"
        conv.s.v
        call.i filename_path/1
        push.s "nowhere.txt"
        conv.s.v
        call.i filename_dir/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show [string_ends_with(filename_path("filenames.win"), "/filenames\\"), string_ends_with(filename_dir("filenames.win"), "/filenames"), filename_dir("filenames.win") + "\\" == filename_path("filenames.win")]
        push.s "filenames.win"
        conv.s.v
        call.i filename_dir/1
        push.s "\\"
        conv.s.v
        add.v.v
        push.s "filenames.win"
        conv.s.v
        call.i filename_path/1
        set.v.v eq
        conv.b.v
        push.s "/filenames"
        conv.s.v
        push.s "filenames.win"
        conv.s.v
        call.i filename_dir/1
        call.i string_ends_with/2
        push.s "/filenames\\"
        conv.s.v
        push.s "filenames.win"
        conv.s.v
        call.i filename_path/1
        call.i string_ends_with/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; listing: attr 0 gives plain files, 0x10 folders as well; names only, each once
; do directory_create("listing/sub")
        push.s "listing/sub"
        conv.s.v
        call.i directory_create/1
        popz.v
; let t = file_text_open_write("listing/a.txt")
        push.s "listing/a.txt"
        conv.s.v
        call.i file_text_open_write/1
        pop.v.v local.t
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; let t = file_text_open_write("listing/b.dat")
        push.s "listing/b.dat"
        conv.s.v
        call.i file_text_open_write/1
        pop.v.v local.t
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; let t = file_text_open_write("listing/.hidden")
        push.s "listing/.hidden"
        conv.s.v
        call.i file_text_open_write/1
        pop.v.v local.t
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; let glob_found = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.found
; do scr_list("listing/*", 0)
        push.d 0.0
        conv.d.v
        push.s "listing/*"
        conv.s.v
        call.i scr_list/2
        popz.v
; show glob_found
        push.v global.found
        call.i show_debug_message/1
        popz.v
; let glob_found = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.found
; do scr_list("listing/*", 16)
        push.d 16.0
        conv.d.v
        push.s "listing/*"
        conv.s.v
        call.i scr_list/2
        popz.v
; show glob_found
        push.v global.found
        call.i show_debug_message/1
        popz.v
; let glob_found = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.found
; do scr_list("listing/*.txt", 0)
        push.d 0.0
        conv.d.v
        push.s "listing/*.txt"
        conv.s.v
        call.i scr_list/2
        popz.v
; show glob_found
        push.v global.found
        call.i show_debug_message/1
        popz.v
; let glob_found = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.found
; do scr_list("listing/*", 2)
        push.d 2.0
        conv.d.v
        push.s "listing/*"
        conv.s.v
        call.i scr_list/2
        popz.v
; show glob_found
        push.v global.found
        call.i show_debug_message/1
        popz.v
; show [file_find_first("listing/*.none", 0), file_find_next()]
        call.i file_find_next/0
        push.d 0.0
        conv.d.v
        push.s "listing/*.none"
        conv.s.v
        call.i file_find_first/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do file_find_close()
        call.i file_find_close/0
        popz.v
; show file_find_next()
        call.i file_find_next/0
        call.i show_debug_message/1
        popz.v
; show [file_attributes("listing/a.txt", 255), file_attributes("listing/sub", 255), file_attributes("listing/.hidden", 2), file_attributes("listing/none", 255)]
        push.d 255.0
        conv.d.v
        push.s "listing/none"
        conv.s.v
        call.i file_attributes/2
        push.d 2.0
        conv.d.v
        push.s "listing/.hidden"
        conv.s.v
        call.i file_attributes/2
        push.d 255.0
        conv.d.v
        push.s "listing/sub"
        conv.s.v
        call.i file_attributes/2
        push.d 255.0
        conv.d.v
        push.s "listing/a.txt"
        conv.s.v
        call.i file_attributes/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; copies: from the bundle into a new folder of the save area; a missing source gives -1
; let copied = file_copy("data/only_here.txt", "copies/deep/x.txt")
        push.s "copies/deep/x.txt"
        conv.s.v
        push.s "data/only_here.txt"
        conv.s.v
        call.i file_copy/2
        pop.v.v local.copied
; show [copied, file_exists("copies/deep/x.txt"), directory_exists("copies/deep")]
        push.s "copies/deep"
        conv.s.v
        call.i directory_exists/1
        push.s "copies/deep/x.txt"
        conv.s.v
        call.i file_exists/1
        pushloc.v copied
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show file_copy("data/none.txt", "copies/y.txt")
        push.s "copies/y.txt"
        conv.s.v
        push.s "data/none.txt"
        conv.s.v
        call.i file_copy/2
        call.i show_debug_message/1
        popz.v
; deleting: only save-area files; renaming: only from the save area
; let deleted = file_delete("data/only_here.txt")
        push.s "data/only_here.txt"
        conv.s.v
        call.i file_delete/1
        pop.v.v local.deleted
; show [deleted, file_exists("data/only_here.txt")]
        push.s "data/only_here.txt"
        conv.s.v
        call.i file_exists/1
        pushloc.v deleted
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let renamed = file_rename("copies/deep/x.txt", "copies/moved.txt")
        push.s "copies/moved.txt"
        conv.s.v
        push.s "copies/deep/x.txt"
        conv.s.v
        call.i file_rename/2
        pop.v.v local.renamed
; let from_bundle = file_rename("data/only_here.txt", "z.txt")
        push.s "z.txt"
        conv.s.v
        push.s "data/only_here.txt"
        conv.s.v
        call.i file_rename/2
        pop.v.v local.from_bundle
; show [renamed, file_exists("copies/moved.txt"), file_exists("copies/deep/x.txt"), from_bundle]
        pushloc.v from_bundle
        push.s "copies/deep/x.txt"
        conv.s.v
        call.i file_exists/1
        push.s "copies/moved.txt"
        conv.s.v
        call.i file_exists/1
        pushloc.v renamed
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let first = file_delete("copies/moved.txt")
        push.s "copies/moved.txt"
        conv.s.v
        call.i file_delete/1
        pop.v.v local.first
; let again = file_delete("copies/moved.txt")
        push.s "copies/moved.txt"
        conv.s.v
        call.i file_delete/1
        pop.v.v local.again
; show [first, again, file_exists("copies/moved.txt")]
        push.s "copies/moved.txt"
        conv.s.v
        call.i file_exists/1
        pushloc.v again
        pushloc.v first
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; folders: the bundle's are seen; destroying refuses the save area itself
; show [directory_exists("data"), directory_exists("listing"), directory_exists("nothing")]
        push.s "nothing"
        conv.s.v
        call.i directory_exists/1
        push.s "listing"
        conv.s.v
        call.i directory_exists/1
        push.s "data"
        conv.s.v
        call.i directory_exists/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do directory_destroy("")
        push.s ""
        conv.s.v
        call.i directory_destroy/1
        popz.v
; do directory_destroy(".")
        push.s "."
        conv.s.v
        call.i directory_destroy/1
        popz.v
; do directory_destroy("listing/..")
        push.s "listing/.."
        conv.s.v
        call.i directory_destroy/1
        popz.v
; show directory_exists("listing")
        push.s "listing"
        conv.s.v
        call.i directory_exists/1
        call.i show_debug_message/1
        popz.v
; do directory_destroy("listing")
        push.s "listing"
        conv.s.v
        call.i directory_destroy/1
        popz.v
; show [directory_exists("listing"), file_exists("listing/a.txt")]
        push.s "listing/a.txt"
        conv.s.v
        call.i file_exists/1
        push.s "listing"
        conv.s.v
        call.i directory_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; the command line and the environment
; show [parameter_count() >= 5, parameter_string(parameter_count()), parameter_string(-1), parameter_string(1), parameter_string(3)]
        push.d 3.0
        conv.d.v
        call.i parameter_string/1
        push.d 1.0
        conv.d.v
        call.i parameter_string/1
        push.d -1.0
        conv.d.v
        call.i parameter_string/1
        call.i parameter_count/0
        call.i parameter_string/1
        call.i parameter_count/0
        push.d 5.0
        conv.d.v
        set.v.v ge
        conv.b.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [environment_get_variable("TZ"), environment_get_variable("KZ_NO_SUCH_VARIABLE_SET")]
        push.s "KZ_NO_SUCH_VARIABLE_SET"
        conv.s.v
        call.i environment_get_variable/1
        push.s "TZ"
        conv.s.v
        call.i environment_get_variable/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
