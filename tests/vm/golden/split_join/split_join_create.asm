; Generated from split_join.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; split: empty pieces kept unless asked; max_splits leaves the rest whole
; show [string_split("a,b,,c", ","), string_split("a,b,,c", ",", True), string_split("a,b,,c", ",", False, 1)]
        push.d 1.0
        conv.d.v
        push.b false
        conv.b.v
        push.s ","
        conv.s.v
        push.s "a,b,,c"
        conv.s.v
        call.i string_split/4
        push.b true
        conv.b.v
        push.s ","
        conv.s.v
        push.s "a,b,,c"
        conv.s.v
        call.i string_split/3
        push.s ","
        conv.s.v
        push.s "a,b,,c"
        conv.s.v
        call.i string_split/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [string_split("a,b,", ","), string_split("", ","), string_split("", ",", True), string_split(",,", ",", True)]
        push.b true
        conv.b.v
        push.s ","
        conv.s.v
        push.s ",,"
        conv.s.v
        call.i string_split/3
        push.b true
        conv.b.v
        push.s ","
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_split/3
        push.s ","
        conv.s.v
        push.s ""
        conv.s.v
        call.i string_split/2
        push.s ","
        conv.s.v
        push.s "a,b,"
        conv.s.v
        call.i string_split/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [string_split(12, ""), string_split("abc", ",", False, 0), string_split("a::b", "::"), string_split("héllo", "l")]
        push.s "l"
        conv.s.v
        push.s "héllo"
        conv.s.v
        call.i string_split/2
        push.s "::"
        conv.s.v
        push.s "a::b"
        conv.s.v
        call.i string_split/2
        push.d 0.0
        conv.d.v
        push.b false
        conv.b.v
        push.s ","
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_split/4
        push.s ""
        conv.s.v
        push.d 12.0
        conv.d.v
        call.i string_split/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a max_splits beyond any count does not limit; a fraction is truncated
; show [string_split("a,b,c", ",", False, 1e300), string_split("a,b,c", ",", False, inf), string_split_ext("a,b,c", [","], False, 1e300), string_split("a,b,c", ",", False, 1.5), string_split("a,b,c", ",", False, -1e300)]
        push.d -1e+300
        conv.d.v
        push.b false
        conv.b.v
        push.s ","
        conv.s.v
        push.s "a,b,c"
        conv.s.v
        call.i string_split/4
        push.d 1.5
        conv.d.v
        push.b false
        conv.b.v
        push.s ","
        conv.s.v
        push.s "a,b,c"
        conv.s.v
        call.i string_split/4
        push.d 1e+300
        conv.d.v
        push.b false
        conv.b.v
        push.s ","
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.s "a,b,c"
        conv.s.v
        call.i string_split_ext/4
        push.d inf
        conv.d.v
        push.b false
        conv.b.v
        push.s ","
        conv.s.v
        push.s "a,b,c"
        conv.s.v
        call.i string_split/4
        push.d 1e+300
        conv.d.v
        push.b false
        conv.b.v
        push.s ","
        conv.s.v
        push.s "a,b,c"
        conv.s.v
        call.i string_split/4
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; split_ext: the first delimiter in array order wins, not the longest
; show [string_split_ext("a-b_c", ["_", "-"]), string_split_ext("a::b", [":", "::"]), string_split_ext("a::b", ["::", ":"])]
        push.s ":"
        conv.s.v
        push.s "::"
        conv.s.v
        call.i @@NewVXLArray@@/2
        push.s "a::b"
        conv.s.v
        call.i string_split_ext/2
        push.s "::"
        conv.s.v
        push.s ":"
        conv.s.v
        call.i @@NewVXLArray@@/2
        push.s "a::b"
        conv.s.v
        call.i string_split_ext/2
        push.s "-"
        conv.s.v
        push.s "_"
        conv.s.v
        call.i @@NewVXLArray@@/2
        push.s "a-b_c"
        conv.s.v
        call.i string_split_ext/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [string_split_ext("abc", []), string_split_ext("abc", [""]), string_split_ext("a b c", [" "], False, 1), string_split_ext("x", ["x"], True), string_split_ext(5, [], False, -1)]
        push.d -1.0
        conv.d.v
        push.b false
        conv.b.v
        call.i @@NewVXLArray@@/0
        push.d 5.0
        conv.d.v
        call.i string_split_ext/4
        push.b true
        conv.b.v
        push.s "x"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.s "x"
        conv.s.v
        call.i string_split_ext/3
        push.d 1.0
        conv.d.v
        push.b false
        conv.b.v
        push.s " "
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.s "a b c"
        conv.s.v
        call.i string_split_ext/4
        push.s ""
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.s "abc"
        conv.s.v
        call.i string_split_ext/2
        call.i @@NewVXLArray@@/0
        push.s "abc"
        conv.s.v
        call.i string_split_ext/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try string_split_ext("abc", ",")
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s ","
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_split_ext/2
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
; join and concat: values as their printed text
; show [string_join(",", 1, 2.5, "x"), string_join(",", "a", "", "b"), string_join(","), string_join("-", [1, "a"])]
        push.s "a"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.s "-"
        conv.s.v
        call.i string_join/2
        push.s ","
        conv.s.v
        call.i string_join/1
        push.s "b"
        conv.s.v
        push.s ""
        conv.s.v
        push.s "a"
        conv.s.v
        push.s ","
        conv.s.v
        call.i string_join/4
        push.s "x"
        conv.s.v
        push.d 2.5
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s ","
        conv.s.v
        call.i string_join/4
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [string_join_ext(",", ["a", "b", "c"]), string_join_ext(",", ["a", "b", "c"], 1), string_join_ext(",", ["a", "b", "c"], -1, -2), string_join_ext(",", []), string_join_ext(",")]
        push.s ","
        conv.s.v
        call.i string_join_ext/1
        call.i @@NewVXLArray@@/0
        push.s ","
        conv.s.v
        call.i string_join_ext/2
        push.d -2.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/3
        push.s ","
        conv.s.v
        call.i string_join_ext/4
        push.d 1.0
        conv.d.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/3
        push.s ","
        conv.s.v
        call.i string_join_ext/3
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/3
        push.s ","
        conv.s.v
        call.i string_join_ext/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string_concat("a", 1, 2.5, undefined), string_concat_ext(["a", "b", "c"], -1, -2), string_concat_ext(["a", "b", "c"], 1, 1), string_concat_ext([])]
        call.i @@NewVXLArray@@/0
        call.i string_concat_ext/1
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i string_concat_ext/3
        push.d -2.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.s "c"
        conv.s.v
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i string_concat_ext/3
        call.i scr_undef/0
        push.d 2.5
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i string_concat/4
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try string_concat()
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i string_concat/0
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
; try string_concat_ext("abc")
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "abc"
        conv.s.v
        call.i string_concat_ext/1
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
; try string_join_ext(",", "abc")
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "abc"
        conv.s.v
        push.s ","
        conv.s.v
        call.i string_join_ext/2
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
; foreach: each character with its position, forward or backward windows
; let glob_seen = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.seen
; do string_foreach("héllo", scr_collect, 2, -2)
        push.d -2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.i @scr_collect
        conv.i.v
        push.s "héllo"
        conv.s.v
        call.i string_foreach/4
        popz.v
; show glob_seen
        push.v global.seen
        call.i show_debug_message/1
        popz.v
; let glob_seen = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.seen
; do string_foreach("abc", scr_collect)
        push.i @scr_collect
        conv.i.v
        push.s "abc"
        conv.s.v
        call.i string_foreach/2
        popz.v
; do string_foreach("", scr_collect)
        push.i @scr_collect
        conv.i.v
        push.s ""
        conv.s.v
        call.i string_foreach/2
        popz.v
; do string_foreach("xyz", scr_collect, -1)
        push.d -1.0
        conv.d.v
        push.i @scr_collect
        conv.i.v
        push.s "xyz"
        conv.s.v
        call.i string_foreach/3
        popz.v
; show glob_seen
        push.v global.seen
        call.i show_debug_message/1
        popz.v
; try string_foreach("abc", "nope")
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "nope"
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i string_foreach/2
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
