; Generated from camera_scripts_destroy.gold: each statement is the comment above its code.
; show "begin b"
        push.s "begin b"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; do camera_destroy(glob_b)
        push.v global.b
        call.i camera_destroy/1
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
