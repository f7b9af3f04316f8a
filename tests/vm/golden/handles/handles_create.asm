; Generated from handles.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; asset_get_index: a reference of the first asset of any kind with the name; its own index for a
; reference; -1 for nothing
; let o = asset_get_index("obj_other")
        push.s "obj_other"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.o
; show [o, asset_get_index(o), asset_get_type(o), asset_get_type("obj_other")]
        push.s "obj_other"
        conv.s.v
        call.i asset_get_type/1
        pushloc.v o
        call.i asset_get_type/1
        pushloc.v o
        call.i asset_get_index/1
        pushloc.v o
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [asset_get_index(""), asset_get_index("nothing"), asset_get_type("nothing"), asset_get_type("")]
        push.s ""
        conv.s.v
        call.i asset_get_type/1
        push.s "nothing"
        conv.s.v
        call.i asset_get_type/1
        push.s "nothing"
        conv.s.v
        call.i asset_get_index/1
        push.s ""
        conv.s.v
        call.i asset_get_index/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [asset_get_index("rm_second"), asset_get_index("pth_a"), asset_get_index("tl_a"), asset_get_index("scr_one")]
        push.s "scr_one"
        conv.s.v
        call.i asset_get_index/1
        push.s "tl_a"
        conv.s.v
        call.i asset_get_index/1
        push.s "pth_a"
        conv.s.v
        call.i asset_get_index/1
        push.s "rm_second"
        conv.s.v
        call.i asset_get_index/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [asset_get_type("rm_second"), asset_get_type("pth_a"), asset_get_type("tl_a"), asset_get_type("scr_one"), asset_get_type("round")]
        push.s "round"
        conv.s.v
        call.i asset_get_type/1
        push.s "scr_one"
        conv.s.v
        call.i asset_get_type/1
        push.s "tl_a"
        conv.s.v
        call.i asset_get_type/1
        push.s "pth_a"
        conv.s.v
        call.i asset_get_type/1
        push.s "rm_second"
        conv.s.v
        call.i asset_get_type/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show asset_get_index("round")
        push.s "round"
        conv.s.v
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; show asset_get_index(asset_get_index("scr_one"))
        push.s "scr_one"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; a name used by a script and a room gives the script
; show [asset_get_index("shared_name"), asset_get_type("shared_name")]
        push.s "shared_name"
        conv.s.v
        call.i asset_get_type/1
        push.s "shared_name"
        conv.s.v
        call.i asset_get_index/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show asset_get_index(handle_parse("ref instance 100000"))
        push.s "ref instance 100000"
        conv.s.v
        call.i handle_parse/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; asset_get_ids: every existing asset of a kind, in index order; scripts numbered from 100000
; show asset_get_ids(0)
        push.d 0.0
        conv.d.v
        call.i asset_get_ids/1
        call.i show_debug_message/1
        popz.v
; show asset_get_ids(3)
        push.d 3.0
        conv.d.v
        call.i asset_get_ids/1
        call.i show_debug_message/1
        popz.v
; show asset_get_ids(4)
        push.d 4.0
        conv.d.v
        call.i asset_get_ids/1
        call.i show_debug_message/1
        popz.v
; show asset_get_ids(5)
        push.d 5.0
        conv.d.v
        call.i asset_get_ids/1
        call.i show_debug_message/1
        popz.v
; show asset_get_ids(7)
        push.d 7.0
        conv.d.v
        call.i asset_get_ids/1
        call.i show_debug_message/1
        popz.v
; show [asset_get_ids(1), asset_get_ids(12), asset_get_ids(99), asset_get_ids(-1)]
        push.d -1.0
        conv.d.v
        call.i asset_get_ids/1
        push.d 99.0
        conv.d.v
        call.i asset_get_ids/1
        push.d 12.0
        conv.d.v
        call.i asset_get_ids/1
        push.d 1.0
        conv.d.v
        call.i asset_get_ids/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show asset_get_index(array_first(asset_get_ids(5)))
        push.d 5.0
        conv.d.v
        call.i asset_get_ids/1
        call.i array_first/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; handle_parse: the printed form of a handle back to the handle
; show [handle_parse("ref object obj_other"), handle_parse("ref object 1"), handle_parse("ref object 7"), handle_parse("ref object obj_other trailing")]
        push.s "ref object obj_other trailing"
        conv.s.v
        call.i handle_parse/1
        push.s "ref object 7"
        conv.s.v
        call.i handle_parse/1
        push.s "ref object 1"
        conv.s.v
        call.i handle_parse/1
        push.s "ref object obj_other"
        conv.s.v
        call.i handle_parse/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [handle_parse("ref room rm_second"), handle_parse("ref path pth_a"), handle_parse("ref timeline tl_a"), handle_parse("ref script scr_one")]
        push.s "ref script scr_one"
        conv.s.v
        call.i handle_parse/1
        push.s "ref timeline tl_a"
        conv.s.v
        call.i handle_parse/1
        push.s "ref path pth_a"
        conv.s.v
        call.i handle_parse/1
        push.s "ref room rm_second"
        conv.s.v
        call.i handle_parse/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [handle_parse("ref script round"), handle_parse(string_of_handle())]
        call.i string_of_handle/0
        call.i handle_parse/1
        push.s "ref script round"
        conv.s.v
        call.i handle_parse/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show [handle_parse("ref script -5"), handle_parse("ref object -1"), handle_parse("ref sprite spr_none"), handle_parse("ref room obj_other"), handle_parse("ref room shared_name")]
        push.s "ref room shared_name"
        conv.s.v
        call.i handle_parse/1
        push.s "ref room obj_other"
        conv.s.v
        call.i handle_parse/1
        push.s "ref sprite spr_none"
        conv.s.v
        call.i handle_parse/1
        push.s "ref object -1"
        conv.s.v
        call.i handle_parse/1
        push.s "ref script -5"
        conv.s.v
        call.i handle_parse/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [handle_parse("ref instance 100000"), handle_parse("ref instance 100001"), handle_parse("ref instance -4"), handle_parse("ref instance 99999")]
        push.s "ref instance 99999"
        conv.s.v
        call.i handle_parse/1
        push.s "ref instance -4"
        conv.s.v
        call.i handle_parse/1
        push.s "ref instance 100001"
        conv.s.v
        call.i handle_parse/1
        push.s "ref instance 100000"
        conv.s.v
        call.i handle_parse/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [handle_parse("ref ds_map 0"), handle_parse("ref layer 3"), handle_parse("ref vertex_format 99")]
        push.s "ref vertex_format 99"
        conv.s.v
        call.i handle_parse/1
        push.s "ref layer 3"
        conv.s.v
        call.i handle_parse/1
        push.s "ref ds_map 0"
        conv.s.v
        call.i handle_parse/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [handle_parse("abc"), handle_parse("ref bogus 1"), handle_parse("ref instance"), handle_parse(5), handle_parse("ref  1")]
        push.s "ref  1"
        conv.s.v
        call.i handle_parse/1
        push.d 5.0
        conv.d.v
        call.i handle_parse/1
        push.s "ref instance"
        conv.s.v
        call.i handle_parse/1
        push.s "ref bogus 1"
        conv.s.v
        call.i handle_parse/1
        push.s "abc"
        conv.s.v
        call.i handle_parse/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; round trips
; show asset_get_index(handle_parse("ref object obj_other")) == asset_get_index(asset_get_index("obj_other"))
        push.s "ref object obj_other"
        conv.s.v
        call.i handle_parse/1
        call.i asset_get_index/1
        push.s "obj_other"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; show [is_handle(handle_parse("ref path pth_a")), asset_get_type(handle_parse("ref path pth_a"))]
        push.s "ref path pth_a"
        conv.s.v
        call.i handle_parse/1
        call.i asset_get_type/1
        push.s "ref path pth_a"
        conv.s.v
        call.i handle_parse/1
        call.i is_handle/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
