; Generated from camera_scripts_destroy.gold: each statement is the comment above its code.
; show "update a"
        push.s "update a"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; do camera_destroy(glob_a)
        push.v global.a
        call.i camera_destroy/1
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
