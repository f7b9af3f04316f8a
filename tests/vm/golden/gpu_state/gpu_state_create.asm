; Generated from gpu_state.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; gpu_get_state captures the render and sampler state in a ds_map; gpu_set_state restores from it
; do gpu_set_fog(True, 255, 2.5, 9)
        push.d 9.0
        conv.d.v
        push.d 2.5
        conv.d.v
        push.d 255.0
        conv.d.v
        push.b true
        conv.b.v
        call.i gpu_set_fog/4
        popz.v
; let m = gpu_get_state()
        call.i gpu_get_state/0
        pop.v.v local.m
; show ds_exists(m, 1)
        push.d 1.0
        conv.d.v
        pushloc.v m
        call.i ds_exists/2
        call.i show_debug_message/1
        popz.v
; show ds_map_size(m)
        pushloc.v m
        call.i ds_map_size/1
        call.i show_debug_message/1
        popz.v
; show [ds_map_find_value(m, "fogenable"), ds_map_find_value(m, "fogstart"), ds_map_find_value(m, "fogend"), ds_map_find_value(m, "magfilter7")]
        push.s "magfilter7"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        push.s "fogend"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        push.s "fogstart"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        push.s "fogenable"
        conv.s.v
        pushloc.v m
        call.i ds_map_find_value/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do gpu_set_fog(False, 0, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.b false
        conv.b.v
        call.i gpu_set_fog/4
        popz.v
; show gpu_get_fog()
        call.i gpu_get_fog/0
        call.i show_debug_message/1
        popz.v
; do gpu_set_state(m)
        pushloc.v m
        call.i gpu_set_state/1
        popz.v
; show gpu_get_fog()
        call.i gpu_get_fog/0
        call.i show_debug_message/1
        popz.v
; do ds_map_destroy(m)
        pushloc.v m
        call.i ds_map_destroy/1
        popz.v
; try gpu_set_state(m)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v m
        call.i gpu_set_state/1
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
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
