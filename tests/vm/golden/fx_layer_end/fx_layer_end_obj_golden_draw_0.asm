; Generated from fx_layer_end.gold: each statement is the comment above its code.
; let glob_frames = glob_frames + 1
        push.v global.frames
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frames
; show ["draw", glob_frames, surface_get_target() == bltn_application_surface]
        call.i surface_get_target/0
        pushbltn.v application_surface
        set.v.v eq
        conv.b.v
        push.v global.frames
        push.s "draw"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; if glob_frames == 1
        push.v global.frames
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do layer_enable_fx("inst", False)
        push.b false
        conv.b.v
        push.s "inst"
        conv.s.v
        call.i layer_enable_fx/2
        popz.v
if_end_0:
; if glob_frames == 2
        push.v global.frames
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do layer_clear_fx("inst")
        push.s "inst"
        conv.s.v
        call.i layer_clear_fx/1
        popz.v
if_end_1:
; replaced by a full-screen filter, whose end runs after the first one's
; if glob_frames == 3
        push.v global.frames
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; do layer_set_fx("inst", fx_create("_filter_tint"))
        push.s "_filter_tint"
        conv.s.v
        call.i fx_create/1
        push.s "inst"
        conv.s.v
        call.i layer_set_fx/2
        popz.v
if_end_2:
; destroyed by its own instance's draw, the instance having moved to another layer first
; if glob_frames == 4
        push.v global.frames
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; do layer_add_instance("back", self.id)
        push.v self.id
        push.s "back"
        conv.s.v
        call.i layer_add_instance/2
        popz.v
; do layer_destroy("inst")
        push.s "inst"
        conv.s.v
        call.i layer_destroy/1
        popz.v
if_end_3:
