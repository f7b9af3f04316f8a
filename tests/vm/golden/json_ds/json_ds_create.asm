; Generated from json_ds.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; a map with a marked nested list prints the list as an array; unmarked, the list's handle is a marked string
; let m = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.m
; do ds_map_add(m, "a", 1)
        push.d 1.0
        conv.d.v
        push.s "a"
        conv.s.v
        pushloc.v m
        call.i ds_map_add/3
        popz.v
; let l = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.l
; do ds_list_add(l, 1)
        push.d 1.0
        conv.d.v
        pushloc.v l
        call.i ds_list_add/2
        popz.v
; do ds_list_add(l, "x")
        push.s "x"
        conv.s.v
        pushloc.v l
        call.i ds_list_add/2
        popz.v
; do ds_map_add_list(m, "list", l)
        pushloc.v l
        push.s "list"
        conv.s.v
        pushloc.v m
        call.i ds_map_add_list/3
        popz.v
; show json_encode(m)
        pushloc.v m
        call.i json_encode/1
        call.i show_debug_message/1
        popz.v
; let m2 = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.m2
; do ds_map_add(m2, "list", l)
        pushloc.v l
        push.s "list"
        conv.s.v
        pushloc.v m2
        call.i ds_map_add/3
        popz.v
; show json_encode(m2)
        pushloc.v m2
        call.i json_encode/1
        call.i show_debug_message/1
        popz.v
; show json_encode(m, True)
        push.b true
        conv.b.v
        pushloc.v m
        call.i json_encode/2
        call.i show_debug_message/1
        popz.v
; a marked value that names no container (beyond any index, or NaN) is written as null
; let bad = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.bad
; do ds_list_add(bad, 1e300)
        push.d 1e+300
        conv.d.v
        pushloc.v bad
        call.i ds_list_add/2
        popz.v
; do ds_list_add(bad, nan)
        push.d nan
        conv.d.v
        pushloc.v bad
        call.i ds_list_add/2
        popz.v
; do ds_list_mark_as_map(bad, 0)
        push.d 0.0
        conv.d.v
        pushloc.v bad
        call.i ds_list_mark_as_map/2
        popz.v
; do ds_list_mark_as_list(bad, 1)
        push.d 1.0
        conv.d.v
        pushloc.v bad
        call.i ds_list_mark_as_list/2
        popz.v
; let holder = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.holder
; do ds_map_add_list(holder, "bad", bad)
        pushloc.v bad
        push.s "bad"
        conv.s.v
        pushloc.v holder
        call.i ds_map_add_list/3
        popz.v
; show json_encode(holder)
        pushloc.v holder
        call.i json_encode/1
        call.i show_debug_message/1
        popz.v
; keys that are not strings print as values print; invalid maps give ""
; let m3 = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.m3
; do ds_map_add(m3, 2.5, "two and a half")
        push.s "two and a half"
        conv.s.v
        push.d 2.5
        conv.d.v
        pushloc.v m3
        call.i ds_map_add/3
        popz.v
; show json_encode(m3)
        pushloc.v m3
        call.i json_encode/1
        call.i show_debug_message/1
        popz.v
; show [json_encode(-1), json_encode(99999)]
        push.d 99999.0
        conv.d.v
        call.i json_encode/1
        push.d -1.0
        conv.d.v
        call.i json_encode/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; values JSON cannot carry are marked strings in both directions
; let m4 = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.m4
; do ds_map_add(m4, "n", nan)
        push.d nan
        conv.d.v
        push.s "n"
        conv.s.v
        pushloc.v m4
        call.i ds_map_add/3
        popz.v
; do ds_map_add(m4, "big", i64(9007199254740993))
        push.l 9007199254740993
        conv.l.v
        push.s "big"
        conv.s.v
        pushloc.v m4
        call.i ds_map_add/3
        popz.v
; show json_encode(m4)
        pushloc.v m4
        call.i json_encode/1
        call.i show_debug_message/1
        popz.v
; decoding: objects are maps, arrays marked lists, true the real 1, integers beyond int32 int64
; let d = json_decode("{\"t\": true, \"f\": false, \"n\": null, \"i\": 3000000000, \"s\": \"@@-infinity$$\", \"o\": {\"k\": [1, {\"z\": \"deep\"}]}}")
        push.s "{\"t\": true, \"f\": false, \"n\": null, \"i\": 3000000000, \"s\": \"@@-infinity$$\", \"o\": {\"k\": [1, {\"z\": \"deep\"}]}}"
        conv.s.v
        call.i json_decode/1
        pop.v.v local.d
; show [ds_map_find_value(d, "t"), is_real(ds_map_find_value(d, "t")), ds_map_find_value(d, "f"), ds_map_find_value(d, "n"), is_int64(ds_map_find_value(d, "i")), ds_map_find_value(d, "s")]
        push.s "s"
        conv.s.v
        pushloc.v d
        call.i ds_map_find_value/2
        push.s "i"
        conv.s.v
        pushloc.v d
        call.i ds_map_find_value/2
        call.i is_int64/1
        push.s "n"
        conv.s.v
        pushloc.v d
        call.i ds_map_find_value/2
        push.s "f"
        conv.s.v
        pushloc.v d
        call.i ds_map_find_value/2
        push.s "t"
        conv.s.v
        pushloc.v d
        call.i ds_map_find_value/2
        call.i is_real/1
        push.s "t"
        conv.s.v
        pushloc.v d
        call.i ds_map_find_value/2
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; let o = ds_map_find_value(d, "o")
        push.s "o"
        conv.s.v
        pushloc.v d
        call.i ds_map_find_value/2
        pop.v.v local.o
; let k = ds_map_find_value(o, "k")
        push.s "k"
        conv.s.v
        pushloc.v o
        call.i ds_map_find_value/2
        pop.v.v local.k
; show [ds_list_size(k), ds_list_find_value(k, 0), ds_map_find_value(ds_list_find_value(k, 1), "z"), ds_list_is_map(k, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v k
        call.i ds_list_is_map/2
        push.s "z"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v k
        call.i ds_list_find_value/2
        call.i ds_map_find_value/2
        push.d 0.0
        conv.d.v
        pushloc.v k
        call.i ds_list_find_value/2
        pushloc.v k
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; nested markers survive a round trip
; show json_encode(json_decode("{\"a\":{\"b\":[1,{\"c\":\"@@nan$$\"},[2,3]]}}"))
        push.s "{\"a\":{\"b\":[1,{\"c\":\"@@nan$$\"},[2,3]]}}"
        conv.s.v
        call.i json_decode/1
        call.i json_encode/1
        call.i show_debug_message/1
        popz.v
; anything but an object is wrapped under "default"
; let w = json_decode("[1,2]")
        push.s "[1,2]"
        conv.s.v
        call.i json_decode/1
        pop.v.v local.w
; let wl = ds_map_find_value(w, "default")
        push.s "default"
        conv.s.v
        pushloc.v w
        call.i ds_map_find_value/2
        pop.v.v local.wl
; show [ds_list_size(wl), ds_list_find_value(wl, 1), ds_map_is_list(w, "default")]
        push.s "default"
        conv.s.v
        pushloc.v w
        call.i ds_map_is_list/2
        push.d 1.0
        conv.d.v
        pushloc.v wl
        call.i ds_list_find_value/2
        pushloc.v wl
        call.i ds_list_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show ds_map_find_value(json_decode("not json"), "default")
        push.s "default"
        conv.s.v
        push.s "not json"
        conv.s.v
        call.i json_decode/1
        call.i ds_map_find_value/2
        call.i show_debug_message/1
        popz.v
; show ds_map_find_value(json_decode(5), "default")
        push.s "default"
        conv.s.v
        push.d 5.0
        conv.d.v
        call.i json_decode/1
        call.i ds_map_find_value/2
        call.i show_debug_message/1
        popz.v
; show ds_map_find_value(json_decode("\"text\""), "default")
        push.s "default"
        conv.s.v
        push.s "\"text\""
        conv.s.v
        call.i json_decode/1
        call.i ds_map_find_value/2
        call.i show_debug_message/1
        popz.v
; show [ds_map_exists(json_decode("null"), "default"), ds_map_find_value(json_decode("null"), "default")]
        push.s "default"
        conv.s.v
        push.s "null"
        conv.s.v
        call.i json_decode/1
        call.i ds_map_find_value/2
        push.s "default"
        conv.s.v
        push.s "null"
        conv.s.v
        call.i json_decode/1
        call.i ds_map_exists/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; without the strict check text after the value is ignored
; show json_encode(json_decode("{\"a\": 1} trailing"))
        push.s "{\"a\": 1} trailing"
        conv.s.v
        call.i json_decode/1
        call.i json_encode/1
        call.i show_debug_message/1
        popz.v
; secure files round-trip a map with nested containers
; let s = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.s
; do ds_map_add(s, "name", "secure")
        push.s "secure"
        conv.s.v
        push.s "name"
        conv.s.v
        pushloc.v s
        call.i ds_map_add/3
        popz.v
; let sl = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.sl
; do ds_list_add(sl, 4)
        push.d 4.0
        conv.d.v
        pushloc.v sl
        call.i ds_list_add/2
        popz.v
; do ds_map_add_list(s, "items", sl)
        pushloc.v sl
        push.s "items"
        conv.s.v
        pushloc.v s
        call.i ds_map_add_list/3
        popz.v
; do ds_map_secure_save(s, "secure.dat")
        push.s "secure.dat"
        conv.s.v
        pushloc.v s
        call.i ds_map_secure_save/2
        popz.v
; let back = ds_map_secure_load("secure.dat")
        push.s "secure.dat"
        conv.s.v
        call.i ds_map_secure_load/1
        pop.v.v local.back
; show [ds_map_find_value(back, "name"), ds_list_find_value(ds_map_find_value(back, "items"), 0), ds_map_is_list(back, "items")]
        push.s "items"
        conv.s.v
        pushloc.v back
        call.i ds_map_is_list/2
        push.d 0.0
        conv.d.v
        push.s "items"
        conv.s.v
        pushloc.v back
        call.i ds_map_find_value/2
        call.i ds_list_find_value/2
        push.s "name"
        conv.s.v
        pushloc.v back
        call.i ds_map_find_value/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
