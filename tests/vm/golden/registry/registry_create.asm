; Generated from registry.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; The registry: the language-construct rows first, then the modules in their fixed order, each a
; complete table (Game 99, Math 178, Graphics 314, File 70, Resource 192 rows).
; show asset_get_index(asset_get_index("@@NewVXLObject@@"))
        push.s "@@NewVXLObject@@"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; show asset_get_index(asset_get_index("move_random"))
        push.s "move_random"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; show asset_get_index(asset_get_index("is_bool"))
        push.s "is_bool"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; show asset_get_index(asset_get_index("display_get_width"))
        push.s "display_get_width"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; show asset_get_index(asset_get_index("file_bin_open"))
        push.s "file_bin_open"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; show asset_get_index(asset_get_index("sprite_exists"))
        push.s "sprite_exists"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; the last row of each table
; show asset_get_index(asset_get_index("scheduler_resolution_get"))
        push.s "scheduler_resolution_get"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; show asset_get_index(asset_get_index("weak_ref_any_alive"))
        push.s "weak_ref_any_alive"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; show asset_get_index(asset_get_index("sprite_get_info"))
        push.s "sprite_get_info"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; show asset_get_index(asset_get_index("load_csv"))
        push.s "load_csv"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; show asset_get_index(asset_get_index("tag_get_assets"))
        push.s "tag_get_assets"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; Misc comes after the interaction, 3-D and particle groups and opens with the flex-panel rows
; show asset_get_index(asset_get_index("event_inherited")) - asset_get_index(asset_get_index("flexpanel_create_node"))
        push.s "event_inherited"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        push.s "flexpanel_create_node"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        sub.v.v
        call.i show_debug_message/1
        popz.v
; show asset_get_index(asset_get_index("extension_get_option_value")) - asset_get_index(asset_get_index("event_inherited"))
        push.s "extension_get_option_value"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        push.s "event_inherited"
        conv.s.v
        call.i asset_get_index/1
        call.i asset_get_index/1
        sub.v.v
        call.i show_debug_message/1
        popz.v
; a row without its built-in yet raises a script error naming itself
; try texture_debug_messages(0)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i texture_debug_messages/1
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
; a written row answers: a debug view is a pointer
; try typeof(dbg_view(1, 2, 3, False))
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b false
        conv.b.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i dbg_view/4
        call.i typeof/1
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
; try clipboard_set_text(5)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        call.i clipboard_set_text/1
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
; each such row keeps a routine of its own: a method over it still finds its row
; show method_get_index(method(undefined, asset_get_index("sprite_get_name")))
        push.s "sprite_get_name"
        conv.s.v
        call.i asset_get_index/1
        call.i scr_undef/0
        call.i method/2
        call.i method_get_index/1
        call.i show_debug_message/1
        popz.v
; show method_get_index(method(undefined, asset_get_index("randomise")))
        push.s "randomise"
        conv.s.v
        call.i asset_get_index/1
        call.i scr_undef/0
        call.i method/2
        call.i method_get_index/1
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
