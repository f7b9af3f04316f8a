; Generated from debug_views.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; views and sections reach scripts as pointers; deleting one makes it not exist
; let s = dbg_section("Stats")
        push.s "Stats"
        conv.s.v
        call.i dbg_section/1
        pop.v.v local.s
; show [typeof(s), dbg_section_exists(s), is_debug_overlay_open()]
        call.i is_debug_overlay_open/0
        pushloc.v s
        call.i dbg_section_exists/1
        pushloc.v s
        call.i typeof/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let v = dbg_view("Mine", True, 10, 20)
        push.d 20.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.b true
        conv.b.v
        push.s "Mine"
        conv.s.v
        call.i dbg_view/4
        pop.v.v local.v
; show [typeof(v), dbg_view_exists(v), dbg_view_exists(5), dbg_section_exists(v)]
        pushloc.v v
        call.i dbg_section_exists/1
        push.d 5.0
        conv.d.v
        call.i dbg_view_exists/1
        pushloc.v v
        call.i dbg_view_exists/1
        pushloc.v v
        call.i typeof/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do dbg_view_delete(v)
        pushloc.v v
        call.i dbg_view_delete/1
        popz.v
; do dbg_section_delete(s)
        pushloc.v s
        call.i dbg_section_delete/1
        popz.v
; show [dbg_view_exists(v), dbg_section_exists(s)]
        pushloc.v s
        call.i dbg_section_exists/1
        pushloc.v v
        call.i dbg_view_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; debug references to a struct's members; a wrong kind of handle is refused
; let p = struct("hp", 30, "list", [1, 2, 3])
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        push.s "list"
        conv.s.v
        push.d 30.0
        conv.d.v
        push.s "hp"
        conv.s.v
        call.i @@NewObject@@/4
        pop.v.v local.p
; let r = ref_create(p, "hp")
        push.s "hp"
        conv.s.v
        pushloc.v p
        call.i ref_create/2
        pop.v.v local.r
; show typeof(r)
        pushloc.v r
        call.i typeof/1
        call.i show_debug_message/1
        popz.v
; show typeof(ref_create(r, 1))
        push.d 1.0
        conv.d.v
        pushloc.v r
        call.i ref_create/2
        call.i typeof/1
        call.i show_debug_message/1
        popz.v
; try ref_create(r, asset_get_index("scr_undef"))
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "scr_undef"
        conv.s.v
        call.i asset_get_index/1
        pushloc.v r
        call.i ref_create/2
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
; try ref_create(asset_get_index("scr_undef"), "hp")
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "hp"
        conv.s.v
        push.s "scr_undef"
        conv.s.v
        call.i asset_get_index/1
        call.i ref_create/2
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
; controls over references and arrays of them
; do dbg_checkbox([r, ref_create(p, "list", 1), 7])
        push.d 7.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "list"
        conv.s.v
        pushloc.v p
        call.i ref_create/3
        pushloc.v r
        call.i @@NewVXLArray@@/3
        call.i dbg_checkbox/1
        popz.v
; do dbg_slider_int(r)
        pushloc.v r
        call.i dbg_slider_int/1
        popz.v
; do dbg_drop_down(r, "a,b:5,c", "Pick")
        push.s "Pick"
        conv.s.v
        push.s "a,b:5,c"
        conv.s.v
        pushloc.v r
        call.i dbg_drop_down/3
        popz.v
; try dbg_drop_down(r, "a,b", ["x"])
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        call.i @@NewVXLArray@@/1
        push.s "a,b"
        conv.s.v
        pushloc.v r
        call.i dbg_drop_down/3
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
; a button's function is kept in a numbered global
; do dbg_button("Go", scr_undef)
        push.i @scr_undef
        conv.i.v
        push.s "Go"
        conv.s.v
        call.i dbg_button/2
        popz.v
; do dbg_button("Again", scr_undef)
        push.i @scr_undef
        conv.i.v
        push.s "Again"
        conv.s.v
        call.i dbg_button/2
        popz.v
; show [variable_global_exists("@@DbgRef0@@"), variable_global_exists("@@DbgRef1@@"), variable_global_exists("@@DbgRef2@@")]
        push.s "@@DbgRef2@@"
        conv.s.v
        call.i variable_global_exists/1
        push.s "@@DbgRef1@@"
        conv.s.v
        call.i variable_global_exists/1
        push.s "@@DbgRef0@@"
        conv.s.v
        call.i variable_global_exists/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try dbg_button("Go", "not a function")
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "not a function"
        conv.s.v
        push.s "Go"
        conv.s.v
        call.i dbg_button/2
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
; show [is_keyboard_used_debug_overlay(), is_mouse_over_debug_overlay()]
        call.i is_mouse_over_debug_overlay/0
        call.i is_keyboard_used_debug_overlay/0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
