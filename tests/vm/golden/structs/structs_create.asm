; Generated from structs.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; getters and setters by name on a struct; missing members read undefined
; let s = struct("a", 1)
        push.d 1.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i @@NewObject@@/2
        pop.v.v local.s
; do struct_set(s, "b", "two")
        push.s "two"
        conv.s.v
        push.s "b"
        conv.s.v
        pushloc.v s
        call.i struct_set/3
        popz.v
; do variable_struct_set(s, "c", [3])
        push.d 3.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        push.s "c"
        conv.s.v
        pushloc.v s
        call.i variable_struct_set/3
        popz.v
; show [struct_get(s, "a"), variable_struct_get(s, "b"), variable_instance_get(s, "c"), struct_get(s, "zz"), struct_exists(s, "b"), struct_exists(s, "zz")]
        push.s "zz"
        conv.s.v
        pushloc.v s
        call.i struct_exists/2
        push.s "b"
        conv.s.v
        pushloc.v s
        call.i struct_exists/2
        push.s "zz"
        conv.s.v
        pushloc.v s
        call.i struct_get/2
        push.s "c"
        conv.s.v
        pushloc.v s
        call.i variable_instance_get/2
        push.s "b"
        conv.s.v
        pushloc.v s
        call.i variable_struct_get/2
        push.s "a"
        conv.s.v
        pushloc.v s
        call.i struct_get/2
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [struct_names_count(s), array_length(struct_get_names(s)), variable_struct_names_count(5), struct_get_names(-4)]
        push.d -4.0
        conv.d.v
        call.i struct_get_names/1
        push.d 5.0
        conv.d.v
        call.i variable_struct_names_count/1
        pushloc.v s
        call.i struct_get_names/1
        call.i array_length/1
        pushloc.v s
        call.i struct_names_count/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a member read straight from the struct (not through struct_get) of a member it lacks is an error
; try s.zz
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v s
        pushi.e -9
        push.v stack.zz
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
; (array literals evaluate their elements last first)
; show [struct_get(s, "a"), variable_struct_set_post(s, "a", 10)]
        push.d 10.0
        conv.d.v
        push.s "a"
        conv.s.v
        pushloc.v s
        call.i variable_struct_set_post/3
        push.s "a"
        conv.s.v
        pushloc.v s
        call.i struct_get/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show [struct_get(s, "a"), variable_struct_set_pre(s, "a", 20)]
        push.d 20.0
        conv.d.v
        push.s "a"
        conv.s.v
        pushloc.v s
        call.i variable_struct_set_pre/3
        push.s "a"
        conv.s.v
        pushloc.v s
        call.i struct_get/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try variable_struct_set(s, "@@x", 1)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.s "@@x"
        conv.s.v
        pushloc.v s
        call.i variable_struct_set/3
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
; try variable_struct_set(s, "", 1)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.s ""
        conv.s.v
        pushloc.v s
        call.i variable_struct_set/3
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
; try variable_struct_set_pre(s, "", 1)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.s ""
        conv.s.v
        pushloc.v s
        call.i variable_struct_set_pre/3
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
; try variable_struct_set_post(s, "", 1)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.s ""
        conv.s.v
        pushloc.v s
        call.i variable_struct_set_post/3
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
; removal
; do struct_remove(s, "b")
        push.s "b"
        conv.s.v
        pushloc.v s
        call.i struct_remove/2
        popz.v
; do variable_struct_remove(s, "nothing")
        push.s "nothing"
        conv.s.v
        pushloc.v s
        call.i variable_struct_remove/2
        popz.v
; show [struct_exists(s, "b"), struct_names_count(s), struct_get(s, "b")]
        push.s "b"
        conv.s.v
        pushloc.v s
        call.i struct_get/2
        pushloc.v s
        call.i struct_names_count/1
        push.s "b"
        conv.s.v
        pushloc.v s
        call.i struct_exists/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; variable ids: a new name is registered; @@Dispose@@ has none
; let h = variable_get_hash("fresh_member_name")
        push.s "fresh_member_name"
        conv.s.v
        call.i variable_get_hash/1
        pop.v.v local.h
; show [h > 99999, variable_get_hash("@@Dispose@@"), struct_get_from_hash(s, h), struct_exists_from_hash(s, h)]
        pushloc.v h
        pushloc.v s
        call.i struct_exists_from_hash/2
        pushloc.v h
        pushloc.v s
        call.i struct_get_from_hash/2
        push.s "@@Dispose@@"
        conv.s.v
        call.i variable_get_hash/1
        pushloc.v h
        push.d 99999.0
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do struct_set_from_hash(s, h, "by id")
        push.s "by id"
        conv.s.v
        pushloc.v h
        pushloc.v s
        call.i struct_set_from_hash/3
        popz.v
; show [struct_get(s, "fresh_member_name"), struct_get_from_hash(s, h), struct_exists_from_hash(s, h)]
        pushloc.v h
        pushloc.v s
        call.i struct_exists_from_hash/2
        pushloc.v h
        pushloc.v s
        call.i struct_get_from_hash/2
        push.s "fresh_member_name"
        conv.s.v
        pushloc.v s
        call.i struct_get/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do struct_remove_from_hash(s, h)
        pushloc.v h
        pushloc.v s
        call.i struct_remove_from_hash/2
        popz.v
; show struct_exists(s, "fresh_member_name")
        push.s "fresh_member_name"
        conv.s.v
        pushloc.v s
        call.i struct_exists/2
        call.i show_debug_message/1
        popz.v
; a target that is no number is refused as the getters refuse it, whether or not the name was seen
; try struct_exists(undefined, "name_never_seen_anywhere")
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "name_never_seen_anywhere"
        conv.s.v
        call.i scr_undef/0
        call.i struct_exists/2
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
; try variable_instance_exists([1], "x")
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i variable_instance_exists/2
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
; try struct_exists_from_hash(undefined, -1)
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.0
        conv.d.v
        call.i scr_undef/0
        call.i struct_exists_from_hash/2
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
; try struct_get(undefined, "name_never_seen_anywhere")
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "name_never_seen_anywhere"
        conv.s.v
        call.i scr_undef/0
        call.i struct_get/2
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
; a member stored under an id that has no name is counted but not listed
; let u = struct("a", 1)
        push.d 1.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i @@NewObject@@/2
        pop.v.v local.u
; do struct_set_from_hash(u, 3000000, 5)
        push.d 5.0
        conv.d.v
        push.d 3000000.0
        conv.d.v
        pushloc.v u
        call.i struct_set_from_hash/3
        popz.v
; show [struct_names_count(u), struct_get_names(u), struct_get_from_hash(u, 3000000)]
        push.d 3000000.0
        conv.d.v
        pushloc.v u
        call.i struct_get_from_hash/2
        pushloc.v u
        call.i struct_get_names/1
        pushloc.v u
        call.i struct_names_count/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; walking the members (order is the map's; sorted here)
; let glob_walk = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.walk
; do struct_foreach(struct("x", 1, "y", "two"), scr_walk)
        push.i @scr_walk
        conv.i.v
        push.s "two"
        conv.s.v
        push.s "y"
        conv.s.v
        push.d 1.0
        conv.d.v
        push.s "x"
        conv.s.v
        call.i @@NewObject@@/4
        call.i struct_foreach/2
        popz.v
; do array_sort(glob_walk, True)
        push.b true
        conv.b.v
        push.v global.walk
        call.i array_sort/2
        popz.v
; show glob_walk
        push.v global.walk
        call.i show_debug_message/1
        popz.v
; try struct_foreach(5, scr_walk)
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.i @scr_walk
        conv.i.v
        push.d 5.0
        conv.d.v
        call.i struct_foreach/2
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
; instances by target number: -1 self, an object index, an instance id; x always exists on an instance
; let self.mine = 7
        push.d 7.0
        conv.d.v
        pop.v.v self.mine
; show [variable_instance_exists(-1, "mine"), variable_instance_exists(-1, "x"), variable_instance_get(100000, "mine"), variable_instance_exists(asset_get_index("obj_golden"), "mine"), variable_instance_exists(-4, "mine")]
        push.s "mine"
        conv.s.v
        push.d -4.0
        conv.d.v
        call.i variable_instance_exists/2
        push.s "mine"
        conv.s.v
        push.s "obj_golden"
        conv.s.v
        call.i asset_get_index/1
        call.i variable_instance_exists/2
        push.s "mine"
        conv.s.v
        push.d 100000.0
        conv.d.v
        call.i variable_instance_get/2
        push.s "x"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i variable_instance_exists/2
        push.s "mine"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i variable_instance_exists/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; do variable_instance_set(-1, "x", 12)
        push.d 12.0
        conv.d.v
        push.s "x"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i variable_instance_set/3
        popz.v
; show [self.x, variable_instance_get(-1, "x"), array_length(variable_instance_get_names(-1)) > 0]
        push.d -1.0
        conv.d.v
        call.i variable_instance_get_names/1
        call.i array_length/1
        push.d 0.0
        conv.d.v
        set.v.v gt
        conv.b.v
        push.s "x"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i variable_instance_get/2
        push.v self.x
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; globals: an instance built-in variable is not a global
; do variable_global_set("made_here", 5)
        push.d 5.0
        conv.d.v
        push.s "made_here"
        conv.s.v
        call.i variable_global_set/2
        popz.v
; show [variable_global_exists("made_here"), variable_global_get("made_here"), glob_made_here, variable_global_exists("never_made"), variable_global_get("never_made")]
        push.s "never_made"
        conv.s.v
        call.i variable_global_get/1
        push.s "never_made"
        conv.s.v
        call.i variable_global_exists/1
        push.v global.made_here
        push.s "made_here"
        conv.s.v
        call.i variable_global_get/1
        push.s "made_here"
        conv.s.v
        call.i variable_global_exists/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; do variable_global_set("x", 99)
        push.d 99.0
        conv.d.v
        push.s "x"
        conv.s.v
        call.i variable_global_set/2
        popz.v
; show [variable_global_get("x"), variable_global_exists("x")]
        push.s "x"
        conv.s.v
        call.i variable_global_exists/1
        push.s "x"
        conv.s.v
        call.i variable_global_get/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a global never set but named like a built-in function or a script reads as a method of it
; show [typeof(glob_show_debug_message), method_call(glob_string_length, ["abcd"]), method_call(glob_scr_one, [])]
        call.i @@NewVXLArray@@/0
        push.v global.scr_one
        call.i method_call/2
        push.s "abcd"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.v global.string_length
        call.i method_call/2
        push.v global.show_debug_message
        call.i typeof/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [method_get_index(glob_scr_one) == scr_one, glob_scr_one == glob_scr_one]
        push.v global.scr_one
        push.v global.scr_one
        set.v.v eq
        conv.b.v
        push.v global.scr_one
        call.i method_get_index/1
        push.i @scr_one
        conv.i.v
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a global built-in variable is set through its setter and read through its getter; a read-only
; one is an error
; do variable_global_set("score", 17)
        push.d 17.0
        conv.d.v
        push.s "score"
        conv.s.v
        call.i variable_global_set/2
        popz.v
; show bltn_score
        pushbltn.v score
        call.i show_debug_message/1
        popz.v
; show [variable_global_get("score"), variable_global_exists("score"), variable_global_get("room") == bltn_room]
        push.s "room"
        conv.s.v
        call.i variable_global_get/1
        pushbltn.v room
        set.v.v eq
        conv.b.v
        push.s "score"
        conv.s.v
        call.i variable_global_exists/1
        push.s "score"
        conv.s.v
        call.i variable_global_get/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try variable_global_set("fps", 1)
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.s "fps"
        conv.s.v
        call.i variable_global_set/2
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
; static structs: members of the static struct are found but not listed
; let p = new(ctor_point, 3)
        push.d 3.0
        conv.d.v
        push.i @ctor_point
        conv.i.v
        call.i @@NewVXLObject@@/2
        pop.v.v local.p
; show [struct_get_names(p), static_get(p) == static_get(ctor_point), is_struct(static_get(ctor_point)), static_get(5)]
        push.d 5.0
        conv.d.v
        call.i static_get/1
        push.i @ctor_point
        conv.i.v
        call.i static_get/1
        call.i is_struct/1
        pushloc.v p
        call.i static_get/1
        push.i @ctor_point
        conv.i.v
        call.i static_get/1
        set.v.v eq
        conv.b.v
        pushloc.v p
        call.i struct_get_names/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let a = struct("shared", 1)
        push.d 1.0
        conv.d.v
        push.s "shared"
        conv.s.v
        call.i @@NewObject@@/2
        pop.v.v local.a
; let b = struct("own", 2)
        push.d 2.0
        conv.d.v
        push.s "own"
        conv.s.v
        call.i @@NewObject@@/2
        pop.v.v local.b
; do static_set(b, a)
        pushloc.v a
        pushloc.v b
        call.i static_set/2
        popz.v
; show [static_get(b) == a, struct_get_names(b), struct_exists(b, "shared"), struct_get(b, "shared")]
        push.s "shared"
        conv.s.v
        pushloc.v b
        call.i struct_get/2
        push.s "shared"
        conv.s.v
        pushloc.v b
        call.i struct_exists/2
        pushloc.v b
        call.i struct_get_names/1
        pushloc.v b
        call.i static_get/1
        pushloc.v a
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try static_set(a, b)
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v b
        pushloc.v a
        call.i static_set/2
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
; try static_set(a, a)
        push.i -1
        conv.i.v
        push.i &try_catch_12
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v a
        pushloc.v a
        call.i static_set/2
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
; try static_set(a, 5)
        push.i -1
        conv.i.v
        push.i &try_catch_13
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        pushloc.v a
        call.i static_set/2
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
; clones: shared sub-values stay shared, cycles stay cycles, methods follow their struct
; let arr = [1, 2]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pop.v.v local.arr
; let src = struct("first", arr, "second", arr, "label", "s")
        push.s "s"
        conv.s.v
        push.s "label"
        conv.s.v
        pushloc.v arr
        push.s "second"
        conv.s.v
        pushloc.v arr
        push.s "first"
        conv.s.v
        call.i @@NewObject@@/6
        pop.v.v local.src
; do struct_set(src, "me", src)
        pushloc.v src
        push.s "me"
        conv.s.v
        pushloc.v src
        call.i struct_set/3
        popz.v
; do struct_set(src, "tell", method(src, scr_label))
        push.i @scr_label
        conv.i.v
        pushloc.v src
        call.i method/2
        push.s "tell"
        conv.s.v
        pushloc.v src
        call.i struct_set/3
        popz.v
; let copy = variable_clone(src)
        pushloc.v src
        call.i variable_clone/1
        pop.v.v local.copy
; do struct_set(src, "label", "changed")
        push.s "changed"
        conv.s.v
        push.s "label"
        conv.s.v
        pushloc.v src
        call.i struct_set/3
        popz.v
; show [copy == src, copy.first == copy.second, copy.first == arr, copy.me == copy, method_call(copy.tell), copy.label]
        pushloc.v copy
        pushi.e -9
        push.v stack.label
        pushloc.v copy
        pushi.e -9
        push.v stack.tell
        call.i method_call/1
        pushloc.v copy
        pushi.e -9
        push.v stack.me
        pushloc.v copy
        set.v.v eq
        conv.b.v
        pushloc.v copy
        pushi.e -9
        push.v stack.first
        pushloc.v arr
        set.v.v eq
        conv.b.v
        pushloc.v copy
        pushi.e -9
        push.v stack.first
        pushloc.v copy
        pushi.e -9
        push.v stack.second
        set.v.v eq
        conv.b.v
        pushloc.v copy
        pushloc.v src
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; let outside = struct("label", "outside")
        push.s "outside"
        conv.s.v
        push.s "label"
        conv.s.v
        call.i @@NewObject@@/2
        pop.v.v local.outside
; let holder = struct("m", method(outside, scr_label))
        push.i @scr_label
        conv.i.v
        pushloc.v outside
        call.i method/2
        push.s "m"
        conv.s.v
        call.i @@NewObject@@/2
        pop.v.v local.holder
; show method_call(variable_clone(holder).m)
        pushloc.v holder
        call.i variable_clone/1
        pushi.e -9
        push.v stack.m
        call.i method_call/1
        call.i show_debug_message/1
        popz.v
; let shallow = variable_clone(src, 0)
        push.d 0.0
        conv.d.v
        pushloc.v src
        call.i variable_clone/2
        pop.v.v local.shallow
; show [shallow == src, shallow.first == arr, shallow.me == src, shallow.me == shallow]
        pushloc.v shallow
        pushi.e -9
        push.v stack.me
        pushloc.v shallow
        set.v.v eq
        conv.b.v
        pushloc.v shallow
        pushi.e -9
        push.v stack.me
        pushloc.v src
        set.v.v eq
        conv.b.v
        pushloc.v shallow
        pushi.e -9
        push.v stack.first
        pushloc.v arr
        set.v.v eq
        conv.b.v
        pushloc.v shallow
        pushloc.v src
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let nested = [[1, [2]], "x"]
        push.s "x"
        conv.s.v
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i @@NewVXLArray@@/2
        pop.v.v local.nested
; let c2 = variable_clone(nested)
        pushloc.v nested
        call.i variable_clone/1
        pop.v.v local.c2
; show [c2, c2 == nested, array_get(c2, 0) == array_get(nested, 0)]
        push.d 0.0
        conv.d.v
        pushloc.v c2
        call.i array_get/2
        push.d 0.0
        conv.d.v
        pushloc.v nested
        call.i array_get/2
        set.v.v eq
        conv.b.v
        pushloc.v c2
        pushloc.v nested
        set.v.v eq
        conv.b.v
        pushloc.v c2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show variable_clone(5)
        push.d 5.0
        conv.d.v
        call.i variable_clone/1
        call.i show_debug_message/1
        popz.v
; try variable_clone(static_get(struct()))
        push.i -1
        conv.i.v
        push.i &try_catch_14
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i @@NewObject@@/0
        call.i static_get/1
        call.i variable_clone/1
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
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
