; Generated from scripts.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; the first row of each module's table by registry index (28 language rows come first)
; show [script_get_name(28), script_get_name(-1), script_get_name(99999)]
        push.d 99999.0
        conv.d.v
        call.i script_get_name/1
        push.d -1.0
        conv.d.v
        call.i script_get_name/1
        push.d 28.0
        conv.d.v
        call.i script_get_name/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [scr_add, asset_get_index("scr_add")]
        push.s "scr_add"
        conv.s.v
        call.i asset_get_index/1
        push.i @scr_add
        conv.i.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show [script_exists(scr_add), script_exists(100000), script_exists(0), script_exists(100050), script_get_name(scr_add), script_get_name(method(undefined, scr_add))]
        push.i @scr_add
        conv.i.v
        call.i scr_undef/0
        call.i method/2
        call.i script_get_name/1
        push.i @scr_add
        conv.i.v
        call.i script_get_name/1
        push.d 100050.0
        conv.d.v
        call.i script_exists/1
        push.d 0.0
        conv.d.v
        call.i script_exists/1
        push.d 100000.0
        conv.d.v
        call.i script_exists/1
        push.i @scr_add
        conv.i.v
        call.i script_exists/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; a built-in by its index and a script by its number
; show [script_execute(scr_add, 2, 3), script_execute(asset_get_index("abs"), -4), script_execute(scr_count)]
        push.i @scr_count
        conv.i.v
        call.i script_execute/1
        push.d -4.0
        conv.d.v
        push.s "abs"
        conv.s.v
        call.i asset_get_index/1
        call.i script_execute/2
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.i @scr_add
        conv.i.v
        call.i script_execute/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try script_execute(100999)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 100999.0
        conv.d.v
        call.i script_execute/1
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
; called directly, a script reads its own arguments through the built-in variables, and its caller
; reads its own again after the call
; show [scr_built(7, 8), scr_nest(5, 6), script_execute(scr_nest, 1, 2)]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.i @scr_nest
        conv.i.v
        call.i script_execute/3
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i scr_nest/2
        push.d 8.0
        conv.d.v
        push.d 7.0
        conv.d.v
        call.i scr_built/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a script that a built-in calls back (method_call, array_map) reads the arguments of that call,
; not those of the code that called the built-in
; show [method_call(scr_built, [7, 8]), method_call(method(undefined, scr_nest), [5, 6])]
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.i @scr_nest
        conv.i.v
        call.i scr_undef/0
        call.i method/2
        call.i method_call/2
        push.d 8.0
        conv.d.v
        push.d 7.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.i @scr_built
        conv.i.v
        call.i method_call/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show array_map([4, 5], scr_built)
        push.i @scr_built
        conv.i.v
        push.d 5.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i array_map/2
        call.i show_debug_message/1
        popz.v
; let sorted = [3, 1, 2]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        pop.v.v local.sorted
; do array_sort(sorted, scr_by_args)
        push.i @scr_by_args
        conv.i.v
        pushloc.v sorted
        call.i array_sort/2
        popz.v
; show sorted
        pushloc.v sorted
        call.i show_debug_message/1
        popz.v
; array arguments: an offset and a count, an offset at the end, only the script
; show script_execute_ext(scr_args, [10, 11, 12, 13, 14], 2, 10)
        push.d 10.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 14.0
        conv.d.v
        push.d 13.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 11.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i @@NewVXLArray@@/5
        push.i @scr_args
        conv.i.v
        call.i script_execute_ext/4
        call.i show_debug_message/1
        popz.v
; show script_execute_ext(scr_count, [10, 11, 12, 13, 14], 5)
        push.d 5.0
        conv.d.v
        push.d 14.0
        conv.d.v
        push.d 13.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 11.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i @@NewVXLArray@@/5
        push.i @scr_count
        conv.i.v
        call.i script_execute_ext/3
        call.i show_debug_message/1
        popz.v
; show script_execute_ext(scr_count)
        push.i @scr_count
        conv.i.v
        call.i script_execute_ext/1
        call.i show_debug_message/1
        popz.v
; (two given to a script that declares three: it counts three, as when called directly)
; show script_execute_ext(scr_args, [10, 11, 12], 0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 11.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        push.i @scr_args
        conv.i.v
        call.i script_execute_ext/4
        call.i show_debug_message/1
        popz.v
; try script_execute_ext(scr_count, [10, 11, 12, 13, 14], 6)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 6.0
        conv.d.v
        push.d 14.0
        conv.d.v
        push.d 13.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 11.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i @@NewVXLArray@@/5
        push.i @scr_count
        conv.i.v
        call.i script_execute_ext/3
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
; try script_execute_ext(scr_count, 7)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 7.0
        conv.d.v
        push.i @scr_count
        conv.i.v
        call.i script_execute_ext/2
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
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
