; Generated from json.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; plain output has no white space; pretty puts each member on its own line, indented by two blanks
; let s = struct("a", 1, "b", "x")
        push.s "x"
        conv.s.v
        push.s "b"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i @@NewObject@@/4
        pop.v.v local.s
; show json_stringify(s)
        pushloc.v s
        call.i json_stringify/1
        call.i show_debug_message/1
        popz.v
; show json_stringify(s, True)
        push.b true
        conv.b.v
        pushloc.v s
        call.i json_stringify/2
        call.i show_debug_message/1
        popz.v
; reals print with 17 digits and ".0" when they have neither point nor exponent; int32 as integers;
; an int64 inside -2147483647 .. 2147483646 as an integer, a larger one as a real while a real holds it
; show json_stringify([2, 0.1, -0.5, 1e300, i32(7), i64(12), i64(3000000000)])
        push.l 3000000000
        conv.l.v
        push.l 12
        conv.l.v
        push.i 7
        conv.i.v
        push.d 1e+300
        conv.d.v
        push.d -0.5
        conv.d.v
        push.d 0.1
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/7
        call.i json_stringify/1
        call.i show_debug_message/1
        popz.v
; show json_stringify([True, False, undefined, "a/b", "q\"t", [], struct()])
        call.i @@NewObject@@/0
        call.i @@NewVXLArray@@/0
        push.s "q\"t"
        conv.s.v
        push.s "a/b"
        conv.s.v
        call.i scr_undef/0
        push.b false
        conv.b.v
        push.b true
        conv.b.v
        call.i @@NewVXLArray@@/7
        call.i json_stringify/1
        call.i show_debug_message/1
        popz.v
; values JSON cannot carry are marked strings, and parse back
; show json_stringify([nan, inf, -inf, i64(9007199254740993), i64(-5000000000000000000)])
        push.l -5000000000000000000
        conv.l.v
        push.l 9007199254740993
        conv.l.v
        push.d inf
        conv.d.v
        neg.v
        push.d inf
        conv.d.v
        push.d nan
        conv.d.v
        call.i @@NewVXLArray@@/5
        call.i json_stringify/1
        call.i show_debug_message/1
        popz.v
; show [is_nan(json_parse(json_stringify(nan))), json_parse("\"@@infinity$$\""), json_parse("\"@@-infinity$$\"")]
        push.s "\"@@-infinity$$\""
        conv.s.v
        call.i json_parse/1
        push.s "\"@@infinity$$\""
        conv.s.v
        call.i json_parse/1
        push.d nan
        conv.d.v
        call.i json_stringify/1
        call.i json_parse/1
        call.i is_nan/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show json_parse("\"@@nan$$\"", undefined, True)
        push.b true
        conv.b.v
        call.i scr_undef/0
        push.s "\"@@nan$$\""
        conv.s.v
        call.i json_parse/3
        call.i show_debug_message/1
        popz.v
; let big = json_parse(json_stringify(i64(9007199254740993)))
        push.l 9007199254740993
        conv.l.v
        call.i json_stringify/1
        call.i json_parse/1
        pop.v.v local.big
; show [is_int64(big), big == i64(9007199254740993), json_parse("\"@i64@ffffffffffffffff$i64$\"")]
        push.s "\"@i64@ffffffffffffffff$i64$\""
        conv.s.v
        call.i json_parse/1
        pushloc.v big
        push.l 9007199254740993
        conv.l.v
        set.v.v eq
        conv.b.v
        pushloc.v big
        call.i is_int64/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a mark that is not one stays a string
; show json_parse("[\"@i64@xyz$i64$\", \"@i64@11111111111111111$i64$\", \"@other\", \"@ref nothing\"]")
        push.s "[\"@i64@xyz$i64$\", \"@i64@11111111111111111$i64$\", \"@other\", \"@ref nothing\"]"
        conv.s.v
        call.i json_parse/1
        call.i show_debug_message/1
        popz.v
; references: a missing asset name gives the asset type with index -1; an existing one round-trips
; let missing = json_parse("\"@ref sprite(spr_missing)\"")
        push.s "\"@ref sprite(spr_missing)\""
        conv.s.v
        call.i json_parse/1
        pop.v.v local.missing
; show [is_handle(missing), missing]
        pushloc.v missing
        pushloc.v missing
        call.i is_handle/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let obj = asset_get_index("obj_golden")
        push.s "obj_golden"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.obj
; show json_stringify([obj, asset_get_index("scr_twice")])
        push.s "scr_twice"
        conv.s.v
        call.i asset_get_index/1
        pushloc.v obj
        call.i @@NewVXLArray@@/2
        call.i json_stringify/1
        call.i show_debug_message/1
        popz.v
; let back = json_parse(json_stringify(obj))
        pushloc.v obj
        call.i json_stringify/1
        call.i json_parse/1
        pop.v.v local.back
; show [back == obj, json_parse("\"@ref object(obj_golden)\"")]
        push.s "\"@ref object(obj_golden)\""
        conv.s.v
        call.i json_parse/1
        pushloc.v back
        pushloc.v obj
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show json_parse("\"@ref ds_map(12345)\"")
        push.s "\"@ref ds_map(12345)\""
        conv.s.v
        call.i json_parse/1
        call.i show_debug_message/1
        popz.v
; show json_parse("\"@ref instance(12345)\"")
        push.s "\"@ref instance(12345)\""
        conv.s.v
        call.i json_parse/1
        call.i show_debug_message/1
        popz.v
; a struct that holds itself writes the inner occurrence as null; shared (not cyclic) values are written twice
; let me = struct()
        call.i @@NewObject@@/0
        pop.v.v local.me
; do struct_set(me, "self", me)
        pushloc.v me
        push.s "self"
        conv.s.v
        pushloc.v me
        call.i struct_set/3
        popz.v
; show json_stringify(me)
        pushloc.v me
        call.i json_stringify/1
        call.i show_debug_message/1
        popz.v
; let shared = [1]
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        pop.v.v local.shared
; show json_stringify([shared, shared])
        pushloc.v shared
        pushloc.v shared
        call.i @@NewVXLArray@@/2
        call.i json_stringify/1
        call.i show_debug_message/1
        popz.v
; functions are left out of structs
; show json_stringify(struct("f", method(undefined, scr_twice), "k", 2))
        push.d 2.0
        conv.d.v
        push.s "k"
        conv.s.v
        push.i @scr_twice
        conv.i.v
        call.i scr_undef/0
        call.i method/2
        push.s "f"
        conv.s.v
        call.i @@NewObject@@/4
        call.i json_stringify/1
        call.i show_debug_message/1
        popz.v
; the reviver sees children first, array elements last to first, the root last with the empty key
; let glob_seen = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.seen
; let revived = json_parse("[1, 2, 3]", scr_reviver)
        push.i @scr_reviver
        conv.i.v
        push.s "[1, 2, 3]"
        conv.s.v
        call.i json_parse/2
        pop.v.v local.revived
; show glob_seen
        push.v global.seen
        call.i show_debug_message/1
        popz.v
; show revived
        pushloc.v revived
        call.i show_debug_message/1
        popz.v
; let glob_seen = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.seen
; show json_parse("{\"a\": {\"b\": 1}, \"c\": [true]}", scr_reviver)
        push.i @scr_reviver
        conv.i.v
        push.s "{\"a\": {\"b\": 1}, \"c\": [true]}"
        conv.s.v
        call.i json_parse/2
        call.i show_debug_message/1
        popz.v
; show glob_seen
        push.v global.seen
        call.i show_debug_message/1
        popz.v
; the filter sees every value, the root first; what it returns is written
; show json_stringify(struct("a", 1, "b", [2, 3]), False, scr_filter)
        push.i @scr_filter
        conv.i.v
        push.b false
        conv.b.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.s "b"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i @@NewObject@@/4
        call.i json_stringify/3
        call.i show_debug_message/1
        popz.v
; failures
; try json_parse("{} x")
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "{} x"
        conv.s.v
        call.i json_parse/1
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
; try json_parse("[1,")
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "[1,"
        conv.s.v
        call.i json_parse/1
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
; try json_parse("{\"a\" 1}")
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "{\"a\" 1}"
        conv.s.v
        call.i json_parse/1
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
; try json_parse(5)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        call.i json_parse/1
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
; try json_stringify()
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i json_stringify/0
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
; show [json_parse("null"), json_parse("  null  "), json_parse("{} ")]
        push.s "{} "
        conv.s.v
        call.i json_parse/1
        push.s "  null  "
        conv.s.v
        call.i json_parse/1
        push.s "null"
        conv.s.v
        call.i json_parse/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; integers: 3000000000 is an int64, 7 a real
; show [is_int64(json_parse("3000000000")), is_real(json_parse("7")), is_real(json_parse("-2147483647")), is_int64(json_parse("-2147483648"))]
        push.s "-2147483648"
        conv.s.v
        call.i json_parse/1
        call.i is_int64/1
        push.s "-2147483647"
        conv.s.v
        call.i json_parse/1
        call.i is_real/1
        push.s "7"
        conv.s.v
        call.i json_parse/1
        call.i is_real/1
        push.s "3000000000"
        conv.s.v
        call.i json_parse/1
        call.i is_int64/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; huge numbers: integers beyond int64 saturate; doubles beyond the range are infinities
; show [json_parse("99999999999999999999"), json_parse("-99999999999999999999"), json_parse("1e999")]
        push.s "1e999"
        conv.s.v
        call.i json_parse/1
        push.s "-99999999999999999999"
        conv.s.v
        call.i json_parse/1
        push.s "99999999999999999999"
        conv.s.v
        call.i json_parse/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; nesting: writing stops at 128 levels (deeper containers are null); text nested deeper than that does not parse
; let deep = []
        call.i @@NewVXLArray@@/0
        pop.v.v local.deep
; for i 200
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_5:
        pushloc.v i
        push.d 200.0
        conv.d.v
        set.v.v lt
        bf for_end_5
; let deep = [deep]
        pushloc.v deep
        call.i @@NewVXLArray@@/1
        pop.v.v local.deep
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_5
for_end_5:
; let text = json_stringify(deep)
        pushloc.v deep
        call.i json_stringify/1
        pop.v.v local.text
; show [string_count("null", text), string_count("[", text)]
        pushloc.v text
        push.s "["
        conv.s.v
        call.i string_count/2
        pushloc.v text
        push.s "null"
        conv.s.v
        call.i string_count/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do json_parse(text)
        pushloc.v text
        call.i json_parse/1
        popz.v
; try json_parse(string_repeat("[", 200) + string_repeat("]", 200))
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 200.0
        conv.d.v
        push.s "["
        conv.s.v
        call.i string_repeat/2
        push.d 200.0
        conv.d.v
        push.s "]"
        conv.s.v
        call.i string_repeat/2
        add.v.v
        call.i json_parse/1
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
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
