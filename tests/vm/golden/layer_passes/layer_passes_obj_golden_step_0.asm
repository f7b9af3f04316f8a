; Generated from layer_passes.gold: each statement is the comment above its code.
; let glob_frame = glob_frame + 1
        push.v global.frame
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frame
; show ["step", glob_frame, bltn_view_current]
        pushbltn.v view_current
        push.v global.frame
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; if glob_frame == 2
        push.v global.frame
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do layer_depth(glob_ly, 30)
        push.d 30.0
        conv.d.v
        push.v global.ly
        call.i layer_depth/2
        popz.v
; a layer moved to another depth takes its instances with it; destroying it destroys them
; show [glob_o.depth, layer_get_depth(glob_ly)]
        push.v global.ly
        call.i layer_get_depth/1
        push.v global.o
        pushi.e -9
        push.v stack.depth
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do layer_destroy(glob_ly)
        push.v global.ly
        call.i layer_destroy/1
        popz.v
; show [instance_exists(glob_o), layer_exists("ly")]
        push.s "ly"
        conv.s.v
        call.i layer_exists/1
        push.v global.o
        call.i instance_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
if_end_0:
; if glob_frame == 3
        push.v global.frame
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_1:
