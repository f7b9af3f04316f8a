; Generated from pending_change.gold: each statement is the comment above its code.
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
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
; the layer form goes on only when its pre-create dispatch went through: the refused one leaves
; the instance without the struct's variables and not created, so it has no clean-up when the
; room goes; the depth form copies them and marks the instance created all the same
; let ly = layer_create(0, "L")
        push.s "L"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i layer_create/2
        pop.v.v local.ly
; let a = instance_create_layer(0, 0, ly, glob_K, struct("tag", "layer"))
        push.s "layer"
        conv.s.v
        push.s "tag"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.K
        pushloc.v ly
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_layer/5
        pop.v.v local.a
; show ["layer form", instance_exists(a), variable_instance_get(a, "tag")]
        push.s "tag"
        conv.s.v
        pushloc.v a
        call.i variable_instance_get/2
        pushloc.v a
        call.i instance_exists/1
        push.s "layer form"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let b = instance_create_depth(0, 0, 0, glob_K, struct("tag", "depth"))
        push.s "depth"
        conv.s.v
        push.s "tag"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.K
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/5
        pop.v.v local.b
; show ["depth form", instance_exists(b), variable_instance_get(b, "tag")]
        push.s "tag"
        conv.s.v
        pushloc.v b
        call.i variable_instance_get/2
        pushloc.v b
        call.i instance_exists/1
        push.s "depth form"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; destroying runs only the clean-up event
; do instance_destroy(glob_k1)
        push.v global.k1
        call.i instance_destroy/1
        popz.v
; show ["k1 destroyed", instance_exists(glob_k1)]
        push.v global.k1
        call.i instance_exists/1
        push.s "k1 destroyed"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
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
; show room_get_name(bltn_room)
        pushbltn.v room
        call.i room_get_name/1
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_1:
