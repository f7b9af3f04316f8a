; Generated from string_args.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; numbers given as texts, and texts given as numbers
; show [string_copy("hello", "2", "3"), string_char_at("abc", "2"), string_repeat("ab", "2"), chr("66"), string_pos(1, 213), string_count(undefined, "undefined undefined")]
        push.s "undefined undefined"
        conv.s.v
        call.i scr_undef/0
        call.i string_count/2
        push.d 213.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i string_pos/2
        push.s "66"
        conv.s.v
        call.i chr/1
        push.s "2"
        conv.s.v
        push.s "ab"
        conv.s.v
        call.i string_repeat/2
        push.s "2"
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_char_at/2
        push.s "3"
        conv.s.v
        push.s "2"
        conv.s.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [ord(65), string_length(0.5), string_length(-0.0), string_upper(True), string_char_at(["a"], 1), string_insert(2.5, "ab", 2)]
        push.d 2.0
        conv.d.v
        push.s "ab"
        conv.s.v
        push.d 2.5
        conv.d.v
        call.i string_insert/3
        push.d 1.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/1
        call.i string_char_at/2
        push.b true
        conv.b.v
        call.i string_upper/1
        push.d -0.0
        conv.d.v
        call.i string_length/1
        push.d 0.5
        conv.d.v
        call.i string_length/1
        push.d 65.0
        conv.d.v
        call.i ord/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; a count given as a text that starts with a digit reads as a number literal: blanks around it,
; hexadecimal (wide values keep their low 32 bits), exponents; trailing letters make it NaN (0)
; show [string_copy("hello", "2 ", 2), string_copy("hello", "0x3", 1), string_char_at("abc", "1e0"), string_char_at("abc", "3.9"), string_length(string_repeat("ab", "2e1")), string_copy("hello", "0x100000002", 1), string_char_at("abc", "2px"), chr("0X41")]
        push.s "0X41"
        conv.s.v
        call.i chr/1
        push.s "2px"
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_char_at/2
        push.d 1.0
        conv.d.v
        push.s "0x100000002"
        conv.s.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        push.s "2e1"
        conv.s.v
        push.s "ab"
        conv.s.v
        call.i string_repeat/2
        call.i string_length/1
        push.s "3.9"
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_char_at/2
        push.s "1e0"
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_char_at/2
        push.d 1.0
        conv.d.v
        push.s "0x3"
        conv.s.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        push.d 2.0
        conv.d.v
        push.s "2 "
        conv.s.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; try string_char_at("abc", "-1")
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "-1"
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_char_at/2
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
; try string_copy("abc", " 1", 1)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.s " 1"
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_copy/3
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
; try string_char_at("abc", "x")
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_char_at/2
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
; try string_copy("abc", 1, undefined)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        push.d 1.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_copy/3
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
; counts beyond 32 bits keep their low 32 bits; fractions are cut toward zero
; show [string_copy("hello", 2, 4294967298), string_char_at("abc", 4294967298), string_char_at("abc", 3000000000), string_copy("hello", 2.9, 1.9), string_repeat("ab", 2.9), string_copy("hello", -1.5, 2)]
        push.d 2.0
        conv.d.v
        push.d -1.5
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        push.d 2.9
        conv.d.v
        push.s "ab"
        conv.s.v
        call.i string_repeat/2
        push.d 1.9
        conv.d.v
        push.d 2.9
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        push.d 3000000000.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_char_at/2
        push.d 4294967298.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_char_at/2
        push.d 4294967298.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; NaN and reals beyond the 64-bit range read as 0 (their low 32 bits)
; show [string_copy("hello", nan, 2), string_repeat("ab", nan), string_char_at("abc", 1e300), string_copy("hello", 2, -1e300), chr(nan), string_delete("abc", inf, 1), string_insert("X", "abc", -inf)]
        push.d inf
        conv.d.v
        neg.v
        push.s "abc"
        conv.s.v
        push.s "X"
        conv.s.v
        call.i string_insert/3
        push.d 1.0
        conv.d.v
        push.d inf
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_delete/3
        push.d nan
        conv.d.v
        call.i chr/1
        push.d -1e+300
        conv.d.v
        push.d 2.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        push.d 1e+300
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_char_at/2
        push.d nan
        conv.d.v
        push.s "ab"
        conv.s.v
        call.i string_repeat/2
        push.d 2.0
        conv.d.v
        push.d nan
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; the extreme 32-bit positions and counts
; show [string_copy("hello", -2147483648, 2), string_char_at("abc", -2147483648), string_ord_at("abc", -2147483648), string_byte_at("abc", -2147483648), string_insert("X", "abc", -2147483648)]
        push.d -2147483648.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s "X"
        conv.s.v
        call.i string_insert/3
        push.d -2147483648.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_byte_at/2
        push.d -2147483648.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_ord_at/2
        push.d -2147483648.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_char_at/2
        push.d 2.0
        conv.d.v
        push.d -2147483648.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string_copy("hello", 2147483647, 1), string_char_at("abc", 2147483647), string_ord_at("abc", 2147483647), string_byte_at("abc", 2147483647), string_insert("X", "abc", 2147483647)]
        push.d 2147483647.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s "X"
        conv.s.v
        call.i string_insert/3
        push.d 2147483647.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_byte_at/2
        push.d 2147483647.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_ord_at/2
        push.d 2147483647.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_char_at/2
        push.d 1.0
        conv.d.v
        push.d 2147483647.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string_delete("hello", 3, -2147483648), string_delete("hello", 2, 2147483647), string_delete("hello", -2147483648, 1), string_delete("hello", 2147483647, -2), string_copy("hello", 1, -2147483648)]
        push.d -2147483648.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_copy/3
        push.d -2.0
        conv.d.v
        push.d 2147483647.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_delete/3
        push.d 1.0
        conv.d.v
        push.d -2147483648.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_delete/3
        push.d 2147483647.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_delete/3
        push.d -2147483648.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.s "hello"
        conv.s.v
        call.i string_delete/3
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string_pos_ext("a", "abc", -2147483648), string_last_pos_ext("c", "abc", 2147483647), string_pos_ext("c", "abc", 2147483647), string_last_pos_ext("a", "abc", -2147483648), string_repeat("ab", -2147483648)]
        push.d -2147483648.0
        conv.d.v
        push.s "ab"
        conv.s.v
        call.i string_repeat/2
        push.d -2147483648.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i string_last_pos_ext/3
        push.d 2147483647.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s "c"
        conv.s.v
        call.i string_pos_ext/3
        push.d 2147483647.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s "c"
        conv.s.v
        call.i string_last_pos_ext/3
        push.d -2147483648.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i string_pos_ext/3
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try string_set_byte_at("abc", -2147483648, 65)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 65.0
        conv.d.v
        push.d -2147483648.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_set_byte_at/3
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
; try string_set_byte_at("abc", 2147483647, 65)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 65.0
        conv.d.v
        push.d 2147483647.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_set_byte_at/3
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
; delete with a negative count near the start, in a text with a two-byte character
; show [string_delete("héllo", 2, -5), string_delete("abc", -10, 1), string_delete("abc", -3, -1), string_delete("héllo", -4, 2)]
        push.d 2.0
        conv.d.v
        push.d -4.0
        conv.d.v
        push.s "héllo"
        conv.s.v
        call.i string_delete/3
        push.d -1.0
        conv.d.v
        push.d -3.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_delete/3
        push.d 1.0
        conv.d.v
        push.d -10.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_delete/3
        push.d -5.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.s "héllo"
        conv.s.v
        call.i string_delete/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; chr and ansi_char of odd codes: negative codes as unsigned, past the Unicode range by the same masks
; let m = chr(-1)
        push.d -1.0
        conv.d.v
        call.i chr/1
        pop.v.v local.m
; show [string_byte_length(m), string_byte_at(m, 1), string_byte_at(m, 2), string_byte_at(m, 3), string_byte_at(m, 4)]
        push.d 4.0
        conv.d.v
        pushloc.v m
        call.i string_byte_at/2
        push.d 3.0
        conv.d.v
        pushloc.v m
        call.i string_byte_at/2
        push.d 2.0
        conv.d.v
        pushloc.v m
        call.i string_byte_at/2
        push.d 1.0
        conv.d.v
        pushloc.v m
        call.i string_byte_at/2
        pushloc.v m
        call.i string_byte_length/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let big = chr(1114112)
        push.d 1114112.0
        conv.d.v
        call.i chr/1
        pop.v.v local.big
; show [string_byte_length(big), string_byte_at(big, 1), string_byte_at(big, 2), ord(big), chr(4294967296 + 65), chr(2.9) == chr(2)]
        push.d 2.9
        conv.d.v
        call.i chr/1
        push.d 2.0
        conv.d.v
        call.i chr/1
        set.v.v eq
        conv.b.v
        push.d 4294967296.0
        conv.d.v
        push.d 65.0
        conv.d.v
        add.v.v
        call.i chr/1
        pushloc.v big
        call.i ord/1
        push.d 2.0
        conv.d.v
        pushloc.v big
        call.i string_byte_at/2
        push.d 1.0
        conv.d.v
        pushloc.v big
        call.i string_byte_at/2
        pushloc.v big
        call.i string_byte_length/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [string_byte_length(ansi_char(-1)), string_byte_at(ansi_char(-1), 1), ansi_char(256), ansi_char(4294967296 + 66), string_length(chr(2048)), string_byte_length(chr(2047))]
        push.d 2047.0
        conv.d.v
        call.i chr/1
        call.i string_byte_length/1
        push.d 2048.0
        conv.d.v
        call.i chr/1
        call.i string_length/1
        push.d 4294967296.0
        conv.d.v
        push.d 66.0
        conv.d.v
        add.v.v
        call.i ansi_char/1
        push.d 256.0
        conv.d.v
        call.i ansi_char/1
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i ansi_char/1
        call.i string_byte_at/2
        push.d -1.0
        conv.d.v
        call.i ansi_char/1
        call.i string_byte_length/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; matching is tried at character starts only: a lone continuation byte never matches inside a character
; let tail = ansi_char(169)
        push.d 169.0
        conv.d.v
        call.i ansi_char/1
        pop.v.v local.tail
; show [string_pos(tail, "é"), string_count(tail, "éé"), string_last_pos(tail, "aé"), string_replace_all("éa", tail, "x") == "éa", string_ends_with("é", tail), string_starts_with("é", string_copy("é", 1, 1))]
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "é"
        conv.s.v
        call.i string_copy/3
        push.s "é"
        conv.s.v
        call.i string_starts_with/2
        pushloc.v tail
        push.s "é"
        conv.s.v
        call.i string_ends_with/2
        push.s "x"
        conv.s.v
        pushloc.v tail
        push.s "éa"
        conv.s.v
        call.i string_replace_all/3
        push.s "éa"
        conv.s.v
        set.v.v eq
        conv.b.v
        push.s "aé"
        conv.s.v
        pushloc.v tail
        call.i string_last_pos/2
        push.s "éé"
        conv.s.v
        pushloc.v tail
        call.i string_count/2
        push.s "é"
        conv.s.v
        pushloc.v tail
        call.i string_pos/2
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [string_pos_ext("", "abc", 0), string_pos_ext("", "", 5), string_count("", ""), string_last_pos("", "é"), string_pos("é", "aéé"), string_last_pos("é", "aéé")]
        push.s "aéé"
        conv.s.v
        push.s "é"
        conv.s.v
        call.i string_last_pos/2
        push.s "aéé"
        conv.s.v
        push.s "é"
        conv.s.v
        call.i string_pos/2
        push.s "é"
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_last_pos/2
        push.s ""
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_count/2
        push.d 5.0
        conv.d.v
        push.s ""
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_pos_ext/3
        push.d 0.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_pos_ext/3
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; search and trim windows that start inside a run of two-byte characters
; show [string_last_pos_ext("é", "éaé", 2), string_pos_ext("é", "éaé", 2), string_last_pos_ext("aé", "aéaé", 3), string_count("éé", "ééé"), string_trim_start("éé-x", ["-", "é"]), string_trim_end("xé-é", ["é", "-"]), string_hash_to_newline("é#é") == "é" + chr(13) + chr(10) + "é"]
        push.s "é#é"
        conv.s.v
        call.i string_hash_to_newline/1
        push.s "é"
        conv.s.v
        push.d 13.0
        conv.d.v
        call.i chr/1
        add.v.v
        push.d 10.0
        conv.d.v
        call.i chr/1
        add.v.v
        push.s "é"
        conv.s.v
        add.v.v
        set.v.v eq
        conv.b.v
        push.s "-"
        conv.s.v
        push.s "é"
        conv.s.v
        call.i @@NewVXLArray@@/2
        push.s "xé-é"
        conv.s.v
        call.i string_trim_end/2
        push.s "é"
        conv.s.v
        push.s "-"
        conv.s.v
        call.i @@NewVXLArray@@/2
        push.s "éé-x"
        conv.s.v
        call.i string_trim_start/2
        push.s "ééé"
        conv.s.v
        push.s "éé"
        conv.s.v
        call.i string_count/2
        push.d 3.0
        conv.d.v
        push.s "aéaé"
        conv.s.v
        push.s "aé"
        conv.s.v
        call.i string_last_pos_ext/3
        push.d 2.0
        conv.d.v
        push.s "éaé"
        conv.s.v
        push.s "é"
        conv.s.v
        call.i string_pos_ext/3
        push.d 2.0
        conv.d.v
        push.s "éaé"
        conv.s.v
        push.s "é"
        conv.s.v
        call.i string_last_pos_ext/3
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; replacing past the first growth of the output; pointers as text
; show [string_length(string_replace_all(string_repeat("a", 1000), "a", "bcd")), string_length(string_replace(string_repeat("é", 300), "é", "")), string_byte_length(string_replace_all(string_repeat("é", 300), "é", "")), string(ptr(0)), string_length(ptr(255)) > 0]
        push.d 255.0
        conv.d.v
        call.i ptr/1
        call.i string_length/1
        push.d 0.0
        conv.d.v
        set.v.v gt
        conv.b.v
        push.d 0.0
        conv.d.v
        call.i ptr/1
        call.i string/1
        push.s ""
        conv.s.v
        push.s "é"
        conv.s.v
        push.d 300.0
        conv.d.v
        push.s "é"
        conv.s.v
        call.i string_repeat/2
        call.i string_replace_all/3
        call.i string_byte_length/1
        push.s ""
        conv.s.v
        push.s "é"
        conv.s.v
        push.d 300.0
        conv.d.v
        push.s "é"
        conv.s.v
        call.i string_repeat/2
        call.i string_replace/3
        call.i string_length/1
        push.s "bcd"
        conv.s.v
        push.s "a"
        conv.s.v
        push.d 1000.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i string_repeat/2
        call.i string_replace_all/3
        call.i string_length/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; real of odd texts
; show [real("0x10"), real("0b101"), real("0xFF_FF"), real(" 12"), real("ref 42"), real("+5"), real(".5"), real("1e3"), real("1e400"), real("-inf"), real(True)]
        push.b true
        conv.b.v
        call.i real/1
        push.s "-inf"
        conv.s.v
        call.i real/1
        push.s "1e400"
        conv.s.v
        call.i real/1
        push.s "1e3"
        conv.s.v
        call.i real/1
        push.s ".5"
        conv.s.v
        call.i real/1
        push.s "+5"
        conv.s.v
        call.i real/1
        push.s "ref 42"
        conv.s.v
        call.i real/1
        push.s " 12"
        conv.s.v
        call.i real/1
        push.s "0xFF_FF"
        conv.s.v
        call.i real/1
        push.s "0b101"
        conv.s.v
        call.i real/1
        push.s "0x10"
        conv.s.v
        call.i real/1
        call.i @@NewVXLArray@@/11
        call.i show_debug_message/1
        popz.v
; try real("")
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s ""
        conv.s.v
        call.i real/1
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
; try real("abc")
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "abc"
        conv.s.v
        call.i real/1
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
; try real("0x")
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "0x"
        conv.s.v
        call.i real/1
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
; try real(undefined)
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        call.i real/1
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
; try real([1])
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i real/1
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
; try real("-")
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "-"
        conv.s.v
        call.i real/1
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
; editing odd texts: trims of bytes and less usual blanks, replacing with nothing, filters of printed numbers
; show [string_trim_end("a", ["ab"]), string_trim_start("aaa", ["a"]), string_byte_length(string_trim("é", [tail])), string_trim(chr(133) + "a" + chr(65279)), string_length(string_trim(chr(8206) + "a"))]
        push.d 8206.0
        conv.d.v
        call.i chr/1
        push.s "a"
        conv.s.v
        add.v.v
        call.i string_trim/1
        call.i string_length/1
        push.d 133.0
        conv.d.v
        call.i chr/1
        push.s "a"
        conv.s.v
        add.v.v
        push.d 65279.0
        conv.d.v
        call.i chr/1
        add.v.v
        call.i string_trim/1
        pushloc.v tail
        call.i @@NewVXLArray@@/1
        push.s "é"
        conv.s.v
        call.i string_trim/2
        call.i string_byte_length/1
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.s "aaa"
        conv.s.v
        call.i string_trim_start/2
        push.s "ab"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.s "a"
        conv.s.v
        call.i string_trim_end/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string_replace("aaa", "a", ""), string_replace_all("abc", "abc", ""), string_replace_all("", "a", "b"), string_replace_all("a", "abc", "x"), string_lettersdigits(12.5), string_digits(-3)]
        push.d -3.0
        conv.d.v
        call.i string_digits/1
        push.d 12.5
        conv.d.v
        call.i string_lettersdigits/1
        push.s "x"
        conv.s.v
        push.s "abc"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i string_replace_all/3
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_replace_all/3
        push.s ""
        conv.s.v
        push.s "abc"
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_replace_all/3
        push.s ""
        conv.s.v
        push.s "a"
        conv.s.v
        push.s "aaa"
        conv.s.v
        call.i string_replace/3
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [string_length(string_hash_to_newline("#")), string_hash_to_newline("a\\"), string_hash_to_newline(""), string_upper(chr(128512) + "a") == chr(128512) + "A"]
        push.d 128512.0
        conv.d.v
        call.i chr/1
        push.s "a"
        conv.s.v
        add.v.v
        call.i string_upper/1
        push.d 128512.0
        conv.d.v
        call.i chr/1
        push.s "A"
        conv.s.v
        add.v.v
        set.v.v eq
        conv.b.v
        push.s ""
        conv.s.v
        call.i string_hash_to_newline/1
        push.s "a\\"
        conv.s.v
        call.i string_hash_to_newline/1
        push.s "#"
        conv.s.v
        call.i string_hash_to_newline/1
        call.i string_length/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; fixed-point layout of odd values and counts
; show [string_format(nan, 5, 2), string_format(-inf, 0, 0), string_format(-0.0, 0, 1), string_format(True, 2, 0), string_format("5", 3, 0), string_format(1, nan, nan), string_format(7, "3", 0)]
        push.d 0.0
        conv.d.v
        push.s "3"
        conv.s.v
        push.d 7.0
        conv.d.v
        call.i string_format/3
        push.d nan
        conv.d.v
        push.d nan
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i string_format/3
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.s "5"
        conv.s.v
        call.i string_format/3
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.b true
        conv.b.v
        call.i string_format/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -0.0
        conv.d.v
        call.i string_format/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d inf
        conv.d.v
        neg.v
        call.i string_format/3
        push.d 2.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d nan
        conv.d.v
        call.i string_format/3
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [string_format(i64(9007199254740993), 0, 0), string_format(i32(5), 2, 1), string_format(1e15 + 0.5, 0, 1)]
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1000000000000000.0
        conv.d.v
        push.d 0.5
        conv.d.v
        add.v.v
        call.i string_format/3
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.i 5
        conv.i.v
        call.i string_format/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.l 9007199254740993
        conv.l.v
        call.i string_format/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show string_length(string_format(1, 0, 300))
        push.d 300.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i string_format/3
        call.i string_length/1
        call.i show_debug_message/1
        popz.v
; try string_format(undefined, 1, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_12
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i scr_undef/0
        call.i string_format/3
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
; try string_format(1, "x", 1)
        push.i -1
        conv.i.v
        push.i &try_catch_13
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.s "x"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i string_format/3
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
; placeholders next to stray braces
; show [string("{0", 1), string("{0}}", 1), string("{{{0}}}", 1), string("{00}", 1), string("{-1}", 1), string("{0}", undefined), string_ext("{0}{1}", [[1]])]
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i @@NewVXLArray@@/1
        push.s "{0}{1}"
        conv.s.v
        call.i string_ext/2
        call.i scr_undef/0
        push.s "{0}"
        conv.s.v
        call.i string/2
        push.d 1.0
        conv.d.v
        push.s "{-1}"
        conv.s.v
        call.i string/2
        push.d 1.0
        conv.d.v
        push.s "{00}"
        conv.s.v
        call.i string/2
        push.d 1.0
        conv.d.v
        push.s "{{{0}}}"
        conv.s.v
        call.i string/2
        push.d 1.0
        conv.d.v
        push.s "{0}}"
        conv.s.v
        call.i string/2
        push.d 1.0
        conv.d.v
        push.s "{0"
        conv.s.v
        call.i string/2
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; bytes written and read at odd positions
; let half = string_set_byte_at("é", 1, 65)
        push.d 65.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "é"
        conv.s.v
        call.i string_set_byte_at/3
        pop.v.v local.half
; show [string_length(half), string_byte_length(half), string_set_byte_at("abc", 1.9, 300), string_byte_at(string_set_byte_at("abc", 1, -1), 1), string_byte_at("abc", nan), string_starts_with(55, 5)]
        push.d 5.0
        conv.d.v
        push.d 55.0
        conv.d.v
        call.i string_starts_with/2
        push.d nan
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_byte_at/2
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_set_byte_at/3
        call.i string_byte_at/2
        push.d 300.0
        conv.d.v
        push.d 1.9
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_set_byte_at/3
        pushloc.v half
        call.i string_byte_length/1
        pushloc.v half
        call.i string_length/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; windows of arrays and characters at fractional, huge and text offsets
; show [string_concat_ext(["a", "b", "c"], 1.7, 1), string_concat_ext(["a", "b", "c"], 0, 1e300), string_concat_ext(["a", "b", "c"], 2, -1e300), string_concat_ext(["a", "b", "c"], -1e300, 1), string_concat_ext(["a", "b", "c"], 1e300, 1), string_join_ext(",", ["a", "b"], "1")]
        push.s "1"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/2
        push.s ","
        conv.s.v
        call.i string_join_ext/3
        push.d 1.0
        conv.d.v
        push.d 1e+300
        conv.d.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i string_concat_ext/3
        push.d 1.0
        conv.d.v
        push.d -1e+300
        conv.d.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i string_concat_ext/3
        push.d -1e+300
        conv.d.v
        push.d 2.0
        conv.d.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i string_concat_ext/3
        push.d 1e+300
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i string_concat_ext/3
        push.d 1.0
        conv.d.v
        push.d 1.7
        conv.d.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i string_concat_ext/3
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; let glob_seen = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.seen
; do string_foreach("héllo", scr_collect, -1, -2)
        push.d -2.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.i @scr_collect
        conv.i.v
        push.s "héllo"
        conv.s.v
        call.i string_foreach/4
        popz.v
; do string_foreach("ab", scr_collect, 0, 1e300)
        push.d 1e+300
        conv.d.v
        push.d 0.0
        conv.d.v
        push.i @scr_collect
        conv.i.v
        push.s "ab"
        conv.s.v
        call.i string_foreach/4
        popz.v
; do string_foreach("ab", scr_collect, 1e300, -1e300)
        push.d -1e+300
        conv.d.v
        push.d 1e+300
        conv.d.v
        push.i @scr_collect
        conv.i.v
        push.s "ab"
        conv.s.v
        call.i string_foreach/4
        popz.v
; show glob_seen
        push.v global.seen
        call.i show_debug_message/1
        popz.v
; splitting on a lone continuation byte finds nothing inside a character
; show [string_split("éa", tail), string_split_ext("é", [tail, ""]), string_split(5.5, "."), string_join(tail)]
        pushloc.v tail
        call.i string_join/1
        push.s "."
        conv.s.v
        push.d 5.5
        conv.d.v
        call.i string_split/2
        push.s ""
        conv.s.v
        pushloc.v tail
        call.i @@NewVXLArray@@/2
        push.s "é"
        conv.s.v
        call.i string_split_ext/2
        pushloc.v tail
        push.s "éa"
        conv.s.v
        call.i string_split/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try string_split("a,b", ",", "x")
        push.i -1
        conv.i.v
        push.i &try_catch_14
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        push.s ","
        conv.s.v
        push.s "a,b"
        conv.s.v
        call.i string_split/3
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
; case mapping of less usual letters (simple one-to-one mappings only), surrogate codes kept as encoded
; show [string_lower(chr(304)) == "i", string_upper(chr(305)) == "I", ord(string_upper(chr(454))), ord(string_lower(chr(8490))), ord(string_upper(chr(181))), ord(string_upper(chr(64256))), ord(string_lower(chr(453))), ord(string_upper(chr(453)))]
        push.d 453.0
        conv.d.v
        call.i chr/1
        call.i string_upper/1
        call.i ord/1
        push.d 453.0
        conv.d.v
        call.i chr/1
        call.i string_lower/1
        call.i ord/1
        push.d 64256.0
        conv.d.v
        call.i chr/1
        call.i string_upper/1
        call.i ord/1
        push.d 181.0
        conv.d.v
        call.i chr/1
        call.i string_upper/1
        call.i ord/1
        push.d 8490.0
        conv.d.v
        call.i chr/1
        call.i string_lower/1
        call.i ord/1
        push.d 454.0
        conv.d.v
        call.i chr/1
        call.i string_upper/1
        call.i ord/1
        push.d 305.0
        conv.d.v
        call.i chr/1
        call.i string_upper/1
        push.s "I"
        conv.s.v
        set.v.v eq
        conv.b.v
        push.d 304.0
        conv.d.v
        call.i chr/1
        call.i string_lower/1
        push.s "i"
        conv.s.v
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; show [ord(chr(55296)), string_length(chr(55296)), string_byte_length(chr(55296)), string_upper(chr(55296)) == chr(55296)]
        push.d 55296.0
        conv.d.v
        call.i chr/1
        call.i string_upper/1
        push.d 55296.0
        conv.d.v
        call.i chr/1
        set.v.v eq
        conv.b.v
        push.d 55296.0
        conv.d.v
        call.i chr/1
        call.i string_byte_length/1
        push.d 55296.0
        conv.d.v
        call.i chr/1
        call.i string_length/1
        push.d 55296.0
        conv.d.v
        call.i chr/1
        call.i ord/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
