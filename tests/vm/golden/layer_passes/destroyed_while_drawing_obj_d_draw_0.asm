; Generated from destroyed_while_drawing.gold: each statement is the comment above its code.
; show ["draw", camera_get_view_x(camera_get_active()), camera_get_view_y(camera_get_active())]
        call.i camera_get_active/0
        call.i camera_get_view_y/1
        call.i camera_get_active/0
        call.i camera_get_view_x/1
        push.s "draw"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do layer_destroy(glob_g)
        push.v global.g
        call.i layer_destroy/1
        popz.v
