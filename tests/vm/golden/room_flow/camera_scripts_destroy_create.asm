; Generated from camera_scripts_destroy.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden_room": {"views_enabled": true, "views": [{"visible": true, "view": [0, 0, 32, 32], "port": [0, 0, 64, 64]}, {"visible": true, "view": [0, 0, 32, 32], "port": [64, 0, 64, 64]}]}}
; a camera whose update script (view 0) or begin script (view 1) destroys it: the frame goes on
; without it (the view is drawn with whatever matrices are current) and later frames see no camera
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_a = camera_create_view(0, 0, 32, 32)
        push.d 32.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i camera_create_view/4
        pop.v.v global.a
; let glob_b = camera_create_view(0, 0, 16, 16)
        push.d 16.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i camera_create_view/4
        pop.v.v global.b
; do camera_set_update_script(glob_a, scr_kill_a)
        push.i @scr_kill_a
        conv.i.v
        push.v global.a
        call.i camera_set_update_script/2
        popz.v
; do camera_set_begin_script(glob_b, scr_kill_b)
        push.i @scr_kill_b
        conv.i.v
        push.v global.b
        call.i camera_set_begin_script/2
        popz.v
; do view_set_camera(0, glob_a)
        push.v global.a
        push.d 0.0
        conv.d.v
        call.i view_set_camera/2
        popz.v
; do view_set_camera(1, glob_b)
        push.v global.b
        push.d 1.0
        conv.d.v
        call.i view_set_camera/2
        popz.v
