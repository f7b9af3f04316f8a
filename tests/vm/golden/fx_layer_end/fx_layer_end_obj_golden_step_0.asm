; Generated from fx_layer_end.gold: each statement is the comment above its code.
; show ["step", glob_frames, surface_get_target()]
        call.i surface_get_target/0
        push.v global.frames
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; if glob_frames == 4
        push.v global.frames
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_0:
; do layer_enable_fx("inst", True)
        push.b true
        conv.b.v
        push.s "inst"
        conv.s.v
        call.i layer_enable_fx/2
        popz.v
; do layer_set_fx("inst", glob_fx)
        push.v global.fx
        push.s "inst"
        conv.s.v
        call.i layer_set_fx/2
        popz.v
