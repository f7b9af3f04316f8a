; Generated from room_end_cameras.gold: each statement is the comment above its code.
; show ["room end", room_get_name(bltn_room), camera_get_view_width(view_get_camera(0))]
        push.d 0.0
        conv.d.v
        call.i view_get_camera/1
        call.i camera_get_view_width/1
        pushbltn.v room
        call.i room_get_name/1
        push.s "room end"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
