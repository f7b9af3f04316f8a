; Generated from rooms.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; if glob_f == 1
        push.v global.f
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do room_goto_next()
        call.i room_goto_next/0
        popz.v
if_end_0:
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; show [part_system_exists(glob_named), part_system_exists(glob_gone), part_system_exists(glob_deep)]
        push.v global.deep
        call.i part_system_exists/1
        push.v global.gone
        call.i part_system_exists/1
        push.v global.named
        call.i part_system_exists/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [layer_get_name(part_system_get_layer(glob_named)), layer_get_depth(part_system_get_layer(glob_named)), layer_get_depth(part_system_get_layer(glob_deep))]
        push.v global.deep
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        push.v global.named
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        push.v global.named
        call.i part_system_get_layer/1
        call.i layer_get_name/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [layer_get_name(part_system_get_layer(glob_plain)), layer_get_depth(part_system_get_layer(glob_plain))]
        push.v global.plain
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        push.v global.plain
        call.i part_system_get_layer/1
        call.i layer_get_name/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do room_goto_previous()
        call.i room_goto_previous/0
        popz.v
if_end_1:
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; show [layer_get_name(part_system_get_layer(glob_named)), layer_get_depth(part_system_get_layer(glob_named)), layer_get_depth(part_system_get_layer(glob_deep))]
        push.v global.deep
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        push.v global.named
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        push.v global.named
        call.i part_system_get_layer/1
        call.i layer_get_name/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [layer_get_name(part_system_get_layer(glob_plain)), layer_get_depth(part_system_get_layer(glob_plain))]
        push.v global.plain
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        push.v global.plain
        call.i part_system_get_layer/1
        call.i layer_get_name/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_2:
