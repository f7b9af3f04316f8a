; Generated from value_text.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; reals: whole values as integers, others with two decimals; NaN and infinities by name
; show [string(0.1), string(-3), string(1e20), string(-0.0), string(2.5), string(0.005), string(-1e-9)]
        push.d -1e-09
        conv.d.v
        call.i string/1
        push.d 0.005
        conv.d.v
        call.i string/1
        push.d 2.5
        conv.d.v
        call.i string/1
        push.d -0.0
        conv.d.v
        call.i string/1
        push.d 1e+20
        conv.d.v
        call.i string/1
        push.d -3.0
        conv.d.v
        call.i string/1
        push.d 0.1
        conv.d.v
        call.i string/1
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [string(nan), string(inf), string(-inf), string(9007199254740993), string(-9223372036854775808)]
        push.d -9.223372036854776e+18
        conv.d.v
        call.i string/1
        push.d 9007199254740992.0
        conv.d.v
        call.i string/1
        push.d inf
        conv.d.v
        neg.v
        call.i string/1
        push.d inf
        conv.d.v
        call.i string/1
        push.d nan
        conv.d.v
        call.i string/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string(True), string(False), string(undefined), string(i64(-7)), string(i32(12))]
        push.i 12
        conv.i.v
        call.i string/1
        push.l -7
        conv.l.v
        call.i string/1
        call.i scr_undef/0
        call.i string/1
        push.b false
        conv.b.v
        call.i string/1
        push.b true
        conv.b.v
        call.i string/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; called with nothing, the missing value reads as undefined
; show string()
        call.i string/0
        call.i show_debug_message/1
        popz.v
; arrays: strings quoted, no blanks after the commas; an empty array
; show string(["a", 1, [2.5]])
        push.d 2.5
        conv.d.v
        call.i @@NewVXLArray@@/1
        push.d 1.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i string/1
        call.i show_debug_message/1
        popz.v
; show string([])
        call.i @@NewVXLArray@@/0
        call.i string/1
        call.i show_debug_message/1
        popz.v
; show string([[], [[]], "", undefined])
        call.i scr_undef/0
        push.s ""
        conv.s.v
        call.i @@NewVXLArray@@/0
        call.i @@NewVXLArray@@/1
        call.i @@NewVXLArray@@/0
        call.i @@NewVXLArray@@/4
        call.i string/1
        call.i show_debug_message/1
        popz.v
; structs: the default printer quotes strings; an empty struct
; show string(struct())
        call.i @@NewObject@@/0
        call.i string/1
        call.i show_debug_message/1
        popz.v
; let s = struct()
        call.i @@NewObject@@/0
        pop.v.v local.s
; do struct_set(s, "a", "x")
        push.s "x"
        conv.s.v
        push.s "a"
        conv.s.v
        pushloc.v s
        call.i struct_set/3
        popz.v
; show string(s)
        pushloc.v s
        call.i string/1
        call.i show_debug_message/1
        popz.v
; a struct with a callable toString: its text, strings not quoted
; let named = struct("name", "box", "toString", method(undefined, scr_named_text))
        push.i @scr_named_text
        conv.i.v
        call.i scr_undef/0
        call.i method/2
        push.s "toString"
        conv.s.v
        push.s "box"
        conv.s.v
        push.s "name"
        conv.s.v
        call.i @@NewObject@@/4
        pop.v.v local.named
; show string(named)
        pushloc.v named
        call.i string/1
        call.i show_debug_message/1
        popz.v
; show [named]
        pushloc.v named
        call.i @@NewVXLArray@@/1
        call.i show_debug_message/1
        popz.v
; a first argument that is not a string never formats
; show string(5, "x")
        push.s "x"
        conv.s.v
        push.d 5.0
        conv.d.v
        call.i string/2
        call.i show_debug_message/1
        popz.v
; recursion: an array or struct that holds itself
; let a = [1]
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        pop.v.v local.a
; do array_push(a, a)
        pushloc.v a
        pushloc.v a
        call.i array_push/2
        popz.v
; show string(a)
        pushloc.v a
        call.i string/1
        call.i show_debug_message/1
        popz.v
; let r = struct()
        call.i @@NewObject@@/0
        pop.v.v local.r
; do struct_set(r, "me", r)
        pushloc.v r
        push.s "me"
        conv.s.v
        pushloc.v r
        call.i struct_set/3
        popz.v
; show string(r)
        pushloc.v r
        call.i string/1
        call.i show_debug_message/1
        popz.v
; asset references by name, other references by number
; show [string(asset_get_index("obj_golden")), string(handle_parse("ref instance 100000"))]
        push.s "ref instance 100000"
        conv.s.v
        call.i handle_parse/1
        call.i string/1
        push.s "obj_golden"
        conv.s.v
        call.i asset_get_index/1
        call.i string/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; nesting deeper than the printer goes ends in a warning instead of exhausting the stack
; let deep = []
        call.i @@NewVXLArray@@/0
        pop.v.v local.deep
; for i 100000
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_0:
        pushloc.v i
        push.d 100000.0
        conv.d.v
        set.v.v lt
        bf for_end_0
; let deep = [deep]
        pushloc.v deep
        call.i @@NewVXLArray@@/1
        pop.v.v local.deep
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_0
for_end_0:
; let text = string(deep)
        pushloc.v deep
        call.i string/1
        pop.v.v local.text
; show [string_length(text), string_copy(text, 1, 6), string_copy(text, string_length(text) - 50, 51)]
        push.d 51.0
        conv.d.v
        pushloc.v text
        call.i string_length/1
        push.d 50.0
        conv.d.v
        sub.v.v
        pushloc.v text
        call.i string_copy/3
        push.d 6.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v text
        call.i string_copy/3
        pushloc.v text
        call.i string_length/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; typeof
; show [typeof(1), typeof("s"), typeof([]), typeof(undefined), typeof(struct()), typeof(method(undefined, scr_undef)), typeof(i64(1)), typeof(True), typeof(ptr(1)), typeof(asset_get_index("obj_golden"))]
        push.s "obj_golden"
        conv.s.v
        call.i asset_get_index/1
        call.i typeof/1
        push.d 1.0
        conv.d.v
        call.i ptr/1
        call.i typeof/1
        push.b true
        conv.b.v
        call.i typeof/1
        push.l 1
        conv.l.v
        call.i typeof/1
        push.i @scr_undef
        conv.i.v
        call.i scr_undef/0
        call.i method/2
        call.i typeof/1
        call.i @@NewObject@@/0
        call.i typeof/1
        call.i scr_undef/0
        call.i typeof/1
        call.i @@NewVXLArray@@/0
        call.i typeof/1
        push.s "s"
        conv.s.v
        call.i typeof/1
        push.d 1.0
        conv.d.v
        call.i typeof/1
        call.i @@NewVXLArray@@/10
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
