; Generated from utf8.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; lengths: é is two bytes
; show [string_length("héllo"), string_byte_length("héllo"), string_length(""), string_length(12.5)]
        push.d 12.5
        conv.d.v
        call.i string_length/1
        push.s ""
        conv.s.v
        call.i string_length/1
        push.s "héllo"
        conv.s.v
        call.i string_byte_length/1
        push.s "héllo"
        conv.s.v
        call.i string_length/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; characters by position: past the end gives the empty string
; show [string_char_at("héllo", 2), string_char_at("héllo", 0), string_char_at("héllo", 6), string_char_at("héllo", -5), string_char_at("a€b", 2)]
        push.d 2.0
        conv.d.v
        push.s "a€b"
        conv.s.v
        call.i string_char_at/2
        push.d -5.0
        conv.d.v
        push.s "héllo"
        conv.s.v
        call.i string_char_at/2
        push.d 6.0
        conv.d.v
        push.s "héllo"
        conv.s.v
        call.i string_char_at/2
        push.d 0.0
        conv.d.v
        push.s "héllo"
        conv.s.v
        call.i string_char_at/2
        push.d 2.0
        conv.d.v
        push.s "héllo"
        conv.s.v
        call.i string_char_at/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string_ord_at("abc", 4), string_ord_at("abc", 5), string_ord_at("abc", -3), string_ord_at("héllo", 2), string_ord_at("", 1)]
        push.d 1.0
        conv.d.v
        push.s ""
        conv.s.v
        call.i string_ord_at/2
        push.d 2.0
        conv.d.v
        push.s "héllo"
        conv.s.v
        call.i string_ord_at/2
        push.d -3.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_ord_at/2
        push.d 5.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_ord_at/2
        push.d 4.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_ord_at/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; bytes: positions clamp to the text; the empty text has no byte
; show [string_byte_at("abc", 99), string_byte_at("abc", 0), string_byte_at("héllo", 3), string_byte_at("", 1)]
        push.d 1.0
        conv.d.v
        push.s ""
        conv.s.v
        call.i string_byte_at/2
        push.d 3.0
        conv.d.v
        push.s "héllo"
        conv.s.v
        call.i string_byte_at/2
        push.d 0.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_byte_at/2
        push.d 99.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_byte_at/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [string_set_byte_at("abc", 2, 66), string_set_byte_at("abc", 3, 256 + 90)]
        push.d 256.0
        conv.d.v
        push.d 90.0
        conv.d.v
        add.v.v
        push.d 3.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_set_byte_at/3
        push.d 66.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_set_byte_at/3
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try string_set_byte_at("abc", 4, 65)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 65.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_set_byte_at/3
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
; try string_set_byte_at("abc", 0, 65)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 65.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_set_byte_at/3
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
; code points: chr encodes, ord decodes the first character
; show [string_byte_length(chr(8364)), string_byte_at(chr(8364), 1), string_byte_at(chr(8364), 2), string_byte_at(chr(8364), 3)]
        push.d 3.0
        conv.d.v
        push.d 8364.0
        conv.d.v
        call.i chr/1
        call.i string_byte_at/2
        push.d 2.0
        conv.d.v
        push.d 8364.0
        conv.d.v
        call.i chr/1
        call.i string_byte_at/2
        push.d 1.0
        conv.d.v
        push.d 8364.0
        conv.d.v
        call.i chr/1
        call.i string_byte_at/2
        push.d 8364.0
        conv.d.v
        call.i chr/1
        call.i string_byte_length/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [chr(0), chr(65), ord(chr(233)), ord(chr(128512)), ord(""), string_byte_length(chr(128512)), ansi_char(65 + 256), ansi_char(0)]
        push.d 0.0
        conv.d.v
        call.i ansi_char/1
        push.d 65.0
        conv.d.v
        push.d 256.0
        conv.d.v
        add.v.v
        call.i ansi_char/1
        push.d 128512.0
        conv.d.v
        call.i chr/1
        call.i string_byte_length/1
        push.s ""
        conv.s.v
        call.i ord/1
        push.d 128512.0
        conv.d.v
        call.i chr/1
        call.i ord/1
        push.d 233.0
        conv.d.v
        call.i chr/1
        call.i ord/1
        push.d 65.0
        conv.d.v
        call.i chr/1
        push.d 0.0
        conv.d.v
        call.i chr/1
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; a sequence cut short by the end of the text: stepping and decoding stop at the end
; (a zero byte written into a text ends it there, leaving the lead byte of the euro sign alone)
; let cut = string_set_byte_at("ab" + chr(8364), 4, 0)
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.s "ab"
        conv.s.v
        push.d 8364.0
        conv.d.v
        call.i chr/1
        add.v.v
        call.i string_set_byte_at/3
        pop.v.v local.cut
; show [string_byte_length(cut), string_length(cut), string_byte_length(string_char_at(cut, 3)), string_ord_at(cut, 3), string_ord_at(cut, 4)]
        push.d 4.0
        conv.d.v
        pushloc.v cut
        call.i string_ord_at/2
        push.d 3.0
        conv.d.v
        pushloc.v cut
        call.i string_ord_at/2
        push.d 3.0
        conv.d.v
        pushloc.v cut
        call.i string_char_at/2
        call.i string_byte_length/1
        pushloc.v cut
        call.i string_length/1
        pushloc.v cut
        call.i string_byte_length/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string_count("b", cut), string_pos("x", cut), string_last_pos("b", cut), string_byte_length(string_copy(cut, 3, 5)), string_byte_length(string_delete(cut, 1, 1)), string_byte_length(string_lower(cut))]
        pushloc.v cut
        call.i string_lower/1
        call.i string_byte_length/1
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v cut
        call.i string_delete/3
        call.i string_byte_length/1
        push.d 5.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v cut
        call.i string_copy/3
        call.i string_byte_length/1
        pushloc.v cut
        push.s "b"
        conv.s.v
        call.i string_last_pos/2
        pushloc.v cut
        push.s "x"
        conv.s.v
        call.i string_pos/2
        pushloc.v cut
        push.s "b"
        conv.s.v
        call.i string_count/2
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; a lead byte followed by an ASCII letter: the lead byte's count decides, without validation
; let cut3 = string_set_byte_at("ab" + chr(8364), 4, 65)
        push.d 65.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.s "ab"
        conv.s.v
        push.d 8364.0
        conv.d.v
        call.i chr/1
        add.v.v
        call.i string_set_byte_at/3
        pop.v.v local.cut3
; show [string_byte_length(string_delete(cut3, 3, 1)), ord(string_delete(cut3, 1, 2))]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v cut3
        call.i string_delete/3
        call.i ord/1
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v cut3
        call.i string_delete/3
        call.i string_byte_length/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; search: the substring first, the searched text second
; show [string_pos("b", "abcb"), string_last_pos("b", "abcb"), string_last_pos_ext("b", "abcb", 3), string_pos_ext("b", "abcb", 3)]
        push.d 3.0
        conv.d.v
        push.s "abcb"
        conv.s.v
        push.s "b"
        conv.s.v
        call.i string_pos_ext/3
        push.d 3.0
        conv.d.v
        push.s "abcb"
        conv.s.v
        push.s "b"
        conv.s.v
        call.i string_last_pos_ext/3
        push.s "abcb"
        conv.s.v
        push.s "b"
        conv.s.v
        call.i string_last_pos/2
        push.s "abcb"
        conv.s.v
        push.s "b"
        conv.s.v
        call.i string_pos/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [string_pos_ext("c", "abc", 10), string_last_pos_ext("a", "abca", 10), string_pos("", "abc"), string_pos("", ""), string_pos("abcd", "abc")]
        push.s "abc"
        conv.s.v
        push.s "abcd"
        conv.s.v
        call.i string_pos/2
        push.s ""
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_pos/2
        push.s "abc"
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_pos/2
        push.d 10.0
        conv.d.v
        push.s "abca"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i string_last_pos_ext/3
        push.d 10.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s "c"
        conv.s.v
        call.i string_pos_ext/3
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string_pos("l", "héllo"), string_last_pos("l", "héllo"), string_pos_ext("l", "héllo", 4), string_last_pos_ext("é", "héllo", 5), string_pos_ext("a", "abc", -1)]
        push.d -1.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i string_pos_ext/3
        push.d 5.0
        conv.d.v
        push.s "héllo"
        conv.s.v
        push.s "é"
        conv.s.v
        call.i string_last_pos_ext/3
        push.d 4.0
        conv.d.v
        push.s "héllo"
        conv.s.v
        push.s "l"
        conv.s.v
        call.i string_pos_ext/3
        push.s "héllo"
        conv.s.v
        push.s "l"
        conv.s.v
        call.i string_last_pos/2
        push.s "héllo"
        conv.s.v
        push.s "l"
        conv.s.v
        call.i string_pos/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string_last_pos("", "abc"), string_last_pos("a", ""), string_last_pos_ext("", "abc", 0), string_last_pos_ext("", "abc", 99), string_pos_ext("", "abc", 99)]
        push.d 99.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_pos_ext/3
        push.d 99.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_last_pos_ext/3
        push.d 0.0
        conv.d.v
        push.s "abc"
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_last_pos_ext/3
        push.s ""
        conv.s.v
        push.s "a"
        conv.s.v
        call.i string_last_pos/2
        push.s "abc"
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_last_pos/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string_count("aa", "aaaa"), string_count("aa", "aaa"), string_count("", "héllo"), string_count("x", "abc"), string_count("é", "éaé")]
        push.s "éaé"
        conv.s.v
        push.s "é"
        conv.s.v
        call.i string_count/2
        push.s "abc"
        conv.s.v
        push.s "x"
        conv.s.v
        call.i string_count/2
        push.s "héllo"
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_count/2
        push.s "aaa"
        conv.s.v
        push.s "aa"
        conv.s.v
        call.i string_count/2
        push.s "aaaa"
        conv.s.v
        push.s "aa"
        conv.s.v
        call.i string_count/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string_starts_with("abc", ""), string_starts_with("abc", "ab"), string_starts_with("ab", "abc"), string_ends_with("ab", "abc"), string_ends_with("abc", "bc"), string_ends_with("", "")]
        push.s ""
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_ends_with/2
        push.s "bc"
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_ends_with/2
        push.s "abc"
        conv.s.v
        push.s "ab"
        conv.s.v
        call.i string_ends_with/2
        push.s "abc"
        conv.s.v
        push.s "ab"
        conv.s.v
        call.i string_starts_with/2
        push.s "ab"
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_starts_with/2
        push.s ""
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_starts_with/2
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
