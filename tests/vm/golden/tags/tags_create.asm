; Generated from tags.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_box", "png": "box16.png"}]}, "objects": [{"name": "obj_other"}]}
; assets named by name, by reference, or by number with the asset type (0 object, 1 sprite)
; let o = asset_get_index("obj_other")
        push.s "obj_other"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.o
; let s = asset_get_index("spr_box")
        push.s "spr_box"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.s
; show asset_get_tags("obj_other")
        push.s "obj_other"
        conv.s.v
        call.i asset_get_tags/1
        call.i show_debug_message/1
        popz.v
; new tags are added once; adding only known ones answers 0
; let added = asset_add_tags("obj_other", ["a", "a", "b"])
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/3
        push.s "obj_other"
        conv.s.v
        call.i asset_add_tags/2
        pop.v.v local.added
; show [added, asset_get_tags("obj_other")]
        push.s "obj_other"
        conv.s.v
        call.i asset_get_tags/1
        pushloc.v added
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show [asset_add_tags("obj_other", "a"), asset_add_tags(o, ["c", 5])]
        push.d 5.0
        conv.d.v
        push.s "c"
        conv.s.v
        call.i @@NewVXLArray@@/2
        pushloc.v o
        call.i asset_add_tags/2
        push.s "a"
        conv.s.v
        push.s "obj_other"
        conv.s.v
        call.i asset_add_tags/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show asset_get_tags(o)
        pushloc.v o
        call.i asset_get_tags/1
        call.i show_debug_message/1
        popz.v
; has: an empty query is true for all and false for any; a tag no asset ever had makes all false
; show [asset_has_tags(o, []), asset_has_any_tag(o, []), asset_has_tags(o, ["a", "never"]), asset_has_any_tag(o, ["never", "b"])]
        push.s "b"
        conv.s.v
        push.s "never"
        conv.s.v
        call.i @@NewVXLArray@@/2
        pushloc.v o
        call.i asset_has_any_tag/2
        push.s "never"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/2
        pushloc.v o
        call.i asset_has_tags/2
        call.i @@NewVXLArray@@/0
        pushloc.v o
        call.i asset_has_any_tag/2
        call.i @@NewVXLArray@@/0
        pushloc.v o
        call.i asset_has_tags/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [asset_has_tags("obj_other", ["a", "c"]), asset_has_tags(s, "a"), asset_has_any_tag(s, "a")]
        push.s "a"
        conv.s.v
        pushloc.v s
        call.i asset_has_any_tag/2
        push.s "a"
        conv.s.v
        pushloc.v s
        call.i asset_has_tags/2
        push.s "c"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/2
        push.s "obj_other"
        conv.s.v
        call.i asset_has_tags/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; removing moves the last tag into the removed one's place
; let removed = asset_remove_tags(o, "a")
        push.s "a"
        conv.s.v
        pushloc.v o
        call.i asset_remove_tags/2
        pop.v.v local.removed
; let none = asset_remove_tags(o, "zz")
        push.s "zz"
        conv.s.v
        pushloc.v o
        call.i asset_remove_tags/2
        pop.v.v local.none
; show [removed, none, asset_get_tags(o)]
        pushloc.v o
        call.i asset_get_tags/1
        pushloc.v none
        pushloc.v removed
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; numbers need the type (sprite 0 is spr_box, object 0 obj_golden); the type must match the named asset
; let added = asset_add_tags(0, "t", 1)
        push.d 1.0
        conv.d.v
        push.s "t"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i asset_add_tags/3
        pop.v.v local.added
; show [added, asset_get_tags(0, 1), asset_get_tags(0, 0), asset_get_tags("no_such_asset")]
        push.s "no_such_asset"
        conv.s.v
        call.i asset_get_tags/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i asset_get_tags/2
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i asset_get_tags/2
        pushloc.v added
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try asset_get_tags(0)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i asset_get_tags/1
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
; try asset_add_tags(s, "t", 0)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.s "t"
        conv.s.v
        pushloc.v s
        call.i asset_add_tags/3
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
; try asset_has_tags(s)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v s
        call.i asset_has_tags/1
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
; do asset_add_tags(o, 7)
        push.d 7.0
        conv.d.v
        pushloc.v o
        call.i asset_add_tags/2
        popz.v
; show "a tag argument that is neither text nor array: console line only"
        push.s "a tag argument that is neither text nor array: console line only"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; the assets that carry any of some tags: names of every type, or references of one type
; show [tag_get_assets("b"), tag_get_assets(["t", "c"]), tag_get_assets("nobody"), tag_get_assets([1, 2])]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i tag_get_assets/1
        push.s "nobody"
        conv.s.v
        call.i tag_get_assets/1
        push.s "c"
        conv.s.v
        push.s "t"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i tag_get_assets/1
        push.s "b"
        conv.s.v
        call.i tag_get_assets/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [tag_get_asset_ids("t", 1), tag_get_asset_ids("t", 0), tag_get_asset_ids([5], 1), array_length(tag_get_asset_ids("b", 0))]
        push.d 0.0
        conv.d.v
        push.s "b"
        conv.s.v
        call.i tag_get_asset_ids/2
        call.i array_length/1
        push.d 1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        call.i tag_get_asset_ids/2
        push.d 0.0
        conv.d.v
        push.s "t"
        conv.s.v
        call.i tag_get_asset_ids/2
        push.d 1.0
        conv.d.v
        push.s "t"
        conv.s.v
        call.i tag_get_asset_ids/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let cleared = asset_clear_tags(o)
        pushloc.v o
        call.i asset_clear_tags/1
        pop.v.v local.cleared
; show [cleared, asset_get_tags(o), asset_clear_tags(asset_get_index("obj_golden"))]
        push.s "obj_golden"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_clear_tags/1
        pushloc.v o
        call.i asset_get_tags/1
        pushloc.v cleared
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
