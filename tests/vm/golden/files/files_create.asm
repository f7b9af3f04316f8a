; Generated from files.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; text written with file_text_write_string turns every bare LF into CR LF; write_real prints "%g "
; let t = file_text_open_write("text/a.txt")
        push.s "text/a.txt"
        conv.s.v
        call.i file_text_open_write/1
        pop.v.v local.t
; do file_text_write_string(t, "a" + chr(10) + "b")
        push.s "a"
        conv.s.v
        push.d 10.0
        conv.d.v
        call.i chr/1
        add.v.v
        push.s "b"
        conv.s.v
        add.v.v
        pushloc.v t
        call.i file_text_write_string/2
        popz.v
; do file_text_writeln(t)
        pushloc.v t
        call.i file_text_writeln/1
        popz.v
; do file_text_write_real(t, 3.14159265)
        push.d 3.14159265
        conv.d.v
        pushloc.v t
        call.i file_text_write_real/2
        popz.v
; show file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        call.i show_debug_message/1
        popz.v
; let b = file_bin_open("text/a.txt", 0)
        push.d 0.0
        conv.d.v
        push.s "text/a.txt"
        conv.s.v
        call.i file_bin_open/2
        pop.v.v local.b
; let bytes = []
        call.i @@NewVXLArray@@/0
        pop.v.v local.bytes
; for i file_bin_size(b)
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_0:
        pushloc.v i
        pushloc.v b
        call.i file_bin_size/1
        set.v.v lt
        bf for_end_0
; do array_push(bytes, file_bin_read_byte(b))
        pushloc.v b
        call.i file_bin_read_byte/1
        pushloc.v bytes
        call.i array_push/2
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_0
for_end_0:
; show bytes
        pushloc.v bytes
        call.i show_debug_message/1
        popz.v
; try file_bin_read_byte(b)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v b
        call.i file_bin_read_byte/1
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
; show file_bin_close(b)
        pushloc.v b
        call.i file_bin_close/1
        call.i show_debug_message/1
        popz.v
; 12.5, a blank, 7, CR LF, x: two numbers, then the end of the line, the line break, the last string
; let t = file_text_open_write("nums.txt")
        push.s "nums.txt"
        conv.s.v
        call.i file_text_open_write/1
        pop.v.v local.t
; do file_text_write_string(t, "12.5 7" + chr(10) + "x")
        push.s "12.5 7"
        conv.s.v
        push.d 10.0
        conv.d.v
        call.i chr/1
        add.v.v
        push.s "x"
        conv.s.v
        add.v.v
        pushloc.v t
        call.i file_text_write_string/2
        popz.v
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; let t = file_text_open_read("nums.txt")
        push.s "nums.txt"
        conv.s.v
        call.i file_text_open_read/1
        pop.v.v local.t
; let r1 = file_text_read_real(t)
        pushloc.v t
        call.i file_text_read_real/1
        pop.v.v local.r1
; let r2 = file_text_read_real(t)
        pushloc.v t
        call.i file_text_read_real/1
        pop.v.v local.r2
; show [r1, r2, file_text_eoln(t)]
        pushloc.v t
        call.i file_text_eoln/1
        pushloc.v r2
        pushloc.v r1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let line = file_text_readln(t)
        pushloc.v t
        call.i file_text_readln/1
        pop.v.v local.line
; show [string_byte_length(line), string_byte_at(line, 1), string_byte_at(line, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v line
        call.i string_byte_at/2
        push.d 1.0
        conv.d.v
        pushloc.v line
        call.i string_byte_at/2
        pushloc.v line
        call.i string_byte_length/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let last = file_text_read_string(t)
        pushloc.v t
        call.i file_text_read_string/1
        pop.v.v local.last
; let at_end = file_text_eof(t)
        pushloc.v t
        call.i file_text_eof/1
        pop.v.v local.at_end
; show [last, at_end, file_text_eoln(t)]
        pushloc.v t
        call.i file_text_eoln/1
        pushloc.v at_end
        pushloc.v last
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let after = file_text_readln(t)
        pushloc.v t
        call.i file_text_readln/1
        pop.v.v local.after
; show [after, file_text_read_real(t), file_text_eof(t)]
        pushloc.v t
        call.i file_text_eof/1
        pushloc.v t
        call.i file_text_read_real/1
        pushloc.v after
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; a number that ends the file, and text with no number
; let t = file_text_open_from_string("  -4.25e1")
        push.s "  -4.25e1"
        conv.s.v
        call.i file_text_open_from_string/1
        pop.v.v local.t
; let r1 = file_text_read_real(t)
        pushloc.v t
        call.i file_text_read_real/1
        pop.v.v local.r1
; show [r1, file_text_eof(t)]
        pushloc.v t
        call.i file_text_eof/1
        pushloc.v r1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; let t = file_text_open_from_string("no number" + chr(10) + "second")
        push.s "no number"
        conv.s.v
        push.d 10.0
        conv.d.v
        call.i chr/1
        add.v.v
        push.s "second"
        conv.s.v
        add.v.v
        call.i file_text_open_from_string/1
        pop.v.v local.t
; let r1 = file_text_read_real(t)
        pushloc.v t
        call.i file_text_read_real/1
        pop.v.v local.r1
; let s1 = file_text_read_string(t)
        pushloc.v t
        call.i file_text_read_string/1
        pop.v.v local.s1
; let l1 = file_text_readln(t)
        pushloc.v t
        call.i file_text_readln/1
        pop.v.v local.l1
; let l2 = file_text_readln(t)
        pushloc.v t
        call.i file_text_readln/1
        pop.v.v local.l2
; show [r1, s1, string_length(l1), l2, file_text_eof(t)]
        pushloc.v t
        call.i file_text_eof/1
        pushloc.v l2
        pushloc.v l1
        call.i string_length/1
        pushloc.v s1
        pushloc.v r1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; show file_text_open_from_string(5)
        push.d 5.0
        conv.d.v
        call.i file_text_open_from_string/1
        call.i show_debug_message/1
        popz.v
; 31 ids in each table; a binary id and a text id are counted apart
; let ids = []
        call.i @@NewVXLArray@@/0
        pop.v.v local.ids
; for i 31
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_2:
        pushloc.v i
        push.d 31.0
        conv.d.v
        set.v.v lt
        bf for_end_2
; do array_push(ids, file_bin_open("many/b" + string(i) + ".bin", 1))
        push.d 1.0
        conv.d.v
        push.s "many/b"
        conv.s.v
        pushloc.v i
        call.i string/1
        add.v.v
        push.s ".bin"
        conv.s.v
        add.v.v
        call.i file_bin_open/2
        pushloc.v ids
        call.i array_push/2
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_2
for_end_2:
; show [array_get(ids, 0), array_get(ids, 30)]
        push.d 30.0
        conv.d.v
        pushloc.v ids
        call.i array_get/2
        push.d 0.0
        conv.d.v
        pushloc.v ids
        call.i array_get/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try file_bin_open("many/extra.bin", 1)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.s "many/extra.bin"
        conv.s.v
        call.i file_bin_open/2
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
; let t = file_text_open_write("many/text.txt")
        push.s "many/text.txt"
        conv.s.v
        call.i file_text_open_write/1
        pop.v.v local.t
; show t
        pushloc.v t
        call.i show_debug_message/1
        popz.v
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; let tids = []
        call.i @@NewVXLArray@@/0
        pop.v.v local.tids
; for i 31
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_4:
        pushloc.v i
        push.d 31.0
        conv.d.v
        set.v.v lt
        bf for_end_4
; do array_push(tids, file_text_open_from_string("x"))
        push.s "x"
        conv.s.v
        call.i file_text_open_from_string/1
        pushloc.v tids
        call.i array_push/2
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_4
for_end_4:
; try file_text_open_from_string("x")
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        call.i file_text_open_from_string/1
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
; for i 31
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_6:
        pushloc.v i
        push.d 31.0
        conv.d.v
        set.v.v lt
        bf for_end_6
; do file_text_close(array_get(tids, i))
        pushloc.v i
        pushloc.v tids
        call.i array_get/2
        call.i file_text_close/1
        popz.v
; do file_bin_close(array_get(ids, i))
        pushloc.v i
        pushloc.v ids
        call.i array_get/2
        call.i file_bin_close/1
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_6
for_end_6:
; show file_bin_open("many/b0.bin", 0)
        push.d 0.0
        conv.d.v
        push.s "many/b0.bin"
        conv.s.v
        call.i file_bin_open/2
        call.i show_debug_message/1
        popz.v
; do file_bin_close(1)
        push.d 1.0
        conv.d.v
        call.i file_bin_close/1
        popz.v
; ids are checked before their slot is touched
; try file_text_readln(0)
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i file_text_readln/1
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
; try file_text_readln(32)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 32.0
        conv.d.v
        call.i file_text_readln/1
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
; try file_text_eof(-1)
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.0
        conv.d.v
        call.i file_text_eof/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_9
try_catch_9:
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
try_done_9:
; try file_text_write_string(40, "x")
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        push.d 40.0
        conv.d.v
        call.i file_text_write_string/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_10
try_catch_10:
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
try_done_10:
; try file_text_close(0)
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i file_text_close/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_11
try_catch_11:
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
try_done_11:
; show file_text_close(5)
        push.d 5.0
        conv.d.v
        call.i file_text_close/1
        call.i show_debug_message/1
        popz.v
; try file_bin_close(3)
        push.i -1
        conv.i.v
        push.i &try_catch_12
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        call.i file_bin_close/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_12
try_catch_12:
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
try_done_12:
; try file_bin_position(99)
        push.i -1
        conv.i.v
        push.i &try_catch_13
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i file_bin_position/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_13
try_catch_13:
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
try_done_13:
; try file_bin_rewrite(2)
        push.i -1
        conv.i.v
        push.i &try_catch_14
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        call.i file_bin_rewrite/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_14
try_catch_14:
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
try_done_14:
; appending to a file that exists only in the bundle starts from the bundle's content
; let t = file_text_open_append("notes.txt")
        push.s "notes.txt"
        conv.s.v
        call.i file_text_open_append/1
        pop.v.v local.t
; do file_text_write_string(t, "appended")
        push.s "appended"
        conv.s.v
        pushloc.v t
        call.i file_text_write_string/2
        popz.v
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; let t = file_text_open_read("notes.txt")
        push.s "notes.txt"
        conv.s.v
        call.i file_text_open_read/1
        pop.v.v local.t
; let s1 = file_text_read_string(t)
        pushloc.v t
        call.i file_text_read_string/1
        pop.v.v local.s1
; let l1 = file_text_readln(t)
        pushloc.v t
        call.i file_text_readln/1
        pop.v.v local.l1
; let l2 = file_text_readln(t)
        pushloc.v t
        call.i file_text_readln/1
        pop.v.v local.l2
; show [s1, string_length(l1), l2]
        pushloc.v l2
        pushloc.v l1
        call.i string_length/1
        pushloc.v s1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do file_text_close(t)
        pushloc.v t
        call.i file_text_close/1
        popz.v
; a read-only binary file ignores writes; mode 2 reads and writes; rewrite starts empty
; let b = file_bin_open("three.bin", 0)
        push.d 0.0
        conv.d.v
        push.s "three.bin"
        conv.s.v
        call.i file_bin_open/2
        pop.v.v local.b
; do file_bin_write_byte(b, 90)
        push.d 90.0
        conv.d.v
        pushloc.v b
        call.i file_bin_write_byte/2
        popz.v
; let size = file_bin_size(b)
        pushloc.v b
        call.i file_bin_size/1
        pop.v.v local.size
; let first = file_bin_read_byte(b)
        pushloc.v b
        call.i file_bin_read_byte/1
        pop.v.v local.first
; show [size, first, file_bin_position(b)]
        pushloc.v b
        call.i file_bin_position/1
        pushloc.v first
        pushloc.v size
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show file_bin_close(b)
        pushloc.v b
        call.i file_bin_close/1
        call.i show_debug_message/1
        popz.v
; let b = file_bin_open("three.bin", 2)
        push.d 2.0
        conv.d.v
        push.s "three.bin"
        conv.s.v
        call.i file_bin_open/2
        pop.v.v local.b
; do file_bin_seek(b, 3)
        push.d 3.0
        conv.d.v
        pushloc.v b
        call.i file_bin_seek/2
        popz.v
; do file_bin_write_byte(b, 68 + 256)
        push.d 68.0
        conv.d.v
        push.d 256.0
        conv.d.v
        add.v.v
        pushloc.v b
        call.i file_bin_write_byte/2
        popz.v
; do file_bin_seek(b, 0)
        push.d 0.0
        conv.d.v
        pushloc.v b
        call.i file_bin_seek/2
        popz.v
; let size = file_bin_size(b)
        pushloc.v b
        call.i file_bin_size/1
        pop.v.v local.size
; show [size, file_bin_read_byte(b)]
        pushloc.v b
        call.i file_bin_read_byte/1
        pushloc.v size
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show file_bin_close(b)
        pushloc.v b
        call.i file_bin_close/1
        call.i show_debug_message/1
        popz.v
; let b = file_bin_open("three.bin", 0)
        push.d 0.0
        conv.d.v
        push.s "three.bin"
        conv.s.v
        call.i file_bin_open/2
        pop.v.v local.b
; let bytes = []
        call.i @@NewVXLArray@@/0
        pop.v.v local.bytes
; for i file_bin_size(b)
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_15:
        pushloc.v i
        pushloc.v b
        call.i file_bin_size/1
        set.v.v lt
        bf for_end_15
; do array_push(bytes, file_bin_read_byte(b))
        pushloc.v b
        call.i file_bin_read_byte/1
        pushloc.v bytes
        call.i array_push/2
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_15
for_end_15:
; show bytes
        pushloc.v bytes
        call.i show_debug_message/1
        popz.v
; do file_bin_rewrite(b)
        pushloc.v b
        call.i file_bin_rewrite/1
        popz.v
; do file_bin_write_byte(b, 1)
        push.d 1.0
        conv.d.v
        pushloc.v b
        call.i file_bin_write_byte/2
        popz.v
; let size = file_bin_size(b)
        pushloc.v b
        call.i file_bin_size/1
        pop.v.v local.size
; show [size, file_bin_close(b)]
        pushloc.v b
        call.i file_bin_close/1
        pushloc.v size
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let b = file_bin_open("three.bin", 0)
        push.d 0.0
        conv.d.v
        push.s "three.bin"
        conv.s.v
        call.i file_bin_open/2
        pop.v.v local.b
; show file_bin_size(b)
        pushloc.v b
        call.i file_bin_size/1
        call.i show_debug_message/1
        popz.v
; do file_bin_close(b)
        pushloc.v b
        call.i file_bin_close/1
        popz.v
; missing files
; show file_text_open_read("missing.txt")
        push.s "missing.txt"
        conv.s.v
        call.i file_text_open_read/1
        call.i show_debug_message/1
        popz.v
; show file_bin_open("missing.bin", 0)
        push.d 0.0
        conv.d.v
        push.s "missing.bin"
        conv.s.v
        call.i file_bin_open/2
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
