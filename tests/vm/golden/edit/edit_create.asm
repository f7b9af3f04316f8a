; Generated from edit.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; copy: from a position, a count of characters
; show [string_copy("hello", 0, 2), string_copy("hello", 4, 10), string_copy("hello", 9, 1), string_copy("hello", 2, -1), string_copy("héllo", 2, 2)]
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.s "héllo"
        conv.s.v
        call.i string_copy/3
        push.d -1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        push.d 1.0
        conv.d.v
        push.d 9.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        push.d 10.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; delete: negative positions count from the end; a negative count ends the run at the position
; show [string_delete("hello", 2, 2), string_delete("hello", -1, 1), string_delete("hello", 3, -2), string_delete("hello", 0, 1), string_delete("hello", 99, 1), string_delete("", 1, 1), string_delete("héllo", 2, 1)]
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.s "héllo"
        conv.s.v
        call.i string_delete/3
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s ""
        conv.s.v
        call.i string_delete/3
        push.d 1.0
        conv.d.v
        push.d 99.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_delete/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_delete/3
        push.d -2.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_delete/3
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_delete/3
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_delete/3
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; insert: before the position; past the end appends
; show [string_insert("XY", "abc", 2), string_insert("XY", "abc", 99), string_insert("XY", "abc", -5), string_insert("é", "ab", 2)]
        push.d 2.0
        conv.d.v
        push.s "ab"
        conv.s.v
        push.s "é"
        conv.s.v
        call.i string_insert/3
        push.d -5.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s "XY"
        conv.s.v
        call.i string_insert/3
        push.d 99.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s "XY"
        conv.s.v
        call.i string_insert/3
        push.d 2.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s "XY"
        conv.s.v
        call.i string_insert/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; replace: never overlapping, the replacement never rescanned
; show [string_replace_all("aaaa", "aa", "b"), string_replace_all("aaaa", "aa", "aa"), string_replace("abab", "b", "XY"), string_replace_all("abc", "", "x"), string_replace_all("héhé", "é", "e")]
        push.s "e"
        conv.s.v
        push.s "é"
        conv.s.v
        push.s "héhé"
        conv.s.v
        call.i string_replace_all/3
        push.s "x"
        conv.s.v
        push.s ""
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_replace_all/3
        push.s "XY"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "abab"
        conv.s.v
        call.i string_replace/3
        push.s "aa"
        conv.s.v
        push.s "aa"
        conv.s.v
        push.s "aaaa"
        conv.s.v
        call.i string_replace_all/3
        push.s "b"
        conv.s.v
        push.s "aa"
        conv.s.v
        push.s "aaaa"
        conv.s.v
        call.i string_replace_all/3
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; repeat
; show [string_repeat("ab", 3), string_repeat("ab", 0), string_repeat("ab", -2), string_repeat("", 5)]
        push.d 5.0
        conv.d.v
        push.s ""
        conv.s.v
        call.i string_repeat/2
        push.d -2.0
        conv.d.v
        push.s "ab"
        conv.s.v
        call.i string_repeat/2
        push.d 0.0
        conv.d.v
        push.s "ab"
        conv.s.v
        call.i string_repeat/2
        push.d 3.0
        conv.d.v
        push.s "ab"
        conv.s.v
        call.i string_repeat/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try string_repeat("abcdefgh", 1000000000)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1000000000.0
        conv.d.v
        push.s "abcdefgh"
        conv.s.v
        call.i string_repeat/2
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
; case: whatever the process locale, by the Unicode tables; above U+FFFF unchanged
; show [string_lower("ÀB"), string_upper("àbç"), string_upper("straße"), string_lower("ΣΑΣ"), string_upper(chr(66598)) == chr(66598)]
        push.d 66598.0
        conv.d.v
        call.i chr/1
        call.i string_upper/1
        push.d 66598.0
        conv.d.v
        call.i chr/1
        set.v.v eq
        conv.b.v
        push.s "ΣΑΣ"
        conv.s.v
        call.i string_lower/1
        push.s "straße"
        conv.s.v
        call.i string_upper/1
        push.s "àbç"
        conv.s.v
        call.i string_upper/1
        push.s "ÀB"
        conv.s.v
        call.i string_lower/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; letters and digits: only ASCII ones
; show [string_digits("a1b2é3"), string_letters("a1b2é3Z"), string_lettersdigits("a_1-B é")]
        push.s "a_1-B é"
        conv.s.v
        call.i string_lettersdigits/1
        push.s "a1b2é3Z"
        conv.s.v
        call.i string_letters/1
        push.s "a1b2é3"
        conv.s.v
        call.i string_digits/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; hash to newline: "\#" keeps the hash
; show string_hash_to_newline("a#b\\#c") == "a" + chr(13) + chr(10) + "b#c"
        push.s "a#b\\#c"
        conv.s.v
        call.i string_hash_to_newline/1
        push.s "a"
        conv.s.v
        push.d 13.0
        conv.d.v
        call.i chr/1
        add.v.v
        push.d 10.0
        conv.d.v
        call.i chr/1
        add.v.v
        push.s "b#c"
        conv.s.v
        add.v.v
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; show [string_length(string_hash_to_newline("##")), string_hash_to_newline("\\\\#")]
        push.s "\\\\#"
        conv.s.v
        call.i string_hash_to_newline/1
        push.s "##"
        conv.s.v
        call.i string_hash_to_newline/1
        call.i string_length/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; trims: whitespace by code point, or a list of strings
; show [string_trim(" " + chr(9) + "x y" + chr(12288)), string_trim_start("  a "), string_trim_end("  a "), string_trim(chr(160) + chr(8203)), string_trim("")]
        push.s ""
        conv.s.v
        call.i string_trim/1
        push.d 160.0
        conv.d.v
        call.i chr/1
        push.d 8203.0
        conv.d.v
        call.i chr/1
        add.v.v
        call.i string_trim/1
        push.s "  a "
        conv.s.v
        call.i string_trim_end/1
        push.s "  a "
        conv.s.v
        call.i string_trim_start/1
        push.s " "
        conv.s.v
        push.d 9.0
        conv.d.v
        call.i chr/1
        add.v.v
        push.s "x y"
        conv.s.v
        add.v.v
        push.d 12288.0
        conv.d.v
        call.i chr/1
        add.v.v
        call.i string_trim/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string_trim_start("--ab", ["-"]), string_trim_end("ab.x.x", [".x"]), string_trim("xxaxx", ["x"]), string_trim("abba", ["", "a"]), string_trim_start("abc", [])]
        call.i @@NewVXLArray@@/0
        push.s "abc"
        conv.s.v
        call.i string_trim_start/2
        push.s "a"
        conv.s.v
        push.s ""
        conv.s.v
        call.i @@NewVXLArray@@/2
        push.s "abba"
        conv.s.v
        call.i string_trim/2
        push.s "x"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.s "xxaxx"
        conv.s.v
        call.i string_trim/2
        push.s ".x"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.s "ab.x.x"
        conv.s.v
        call.i string_trim_end/2
        push.s "-"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.s "--ab"
        conv.s.v
        call.i string_trim_start/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try string_trim("a", "b", "c")
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i string_trim/3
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
; try string_trim_start()
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i string_trim_start/0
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
; try string_trim_end("a", 5)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i string_trim_end/2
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
; try string_trim("a", ["a", 5])
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/2
        push.s "a"
        conv.s.v
        call.i string_trim/2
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
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
