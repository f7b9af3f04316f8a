; Generated from effects.gold: each statement is the comment above its code.
; show [layer_get_depth(part_system_get_layer(0)), layer_get_depth(part_system_get_layer(1)), layer_get_depth(part_system_get_layer(2))]
        push.d 2.0
        conv.d.v
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        push.d 1.0
        conv.d.v
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        push.d 0.0
        conv.d.v
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
