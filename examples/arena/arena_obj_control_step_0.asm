; Generated from arena.gold: each statement is the comment above its code.
; let glob_frames = glob_frames + 1
        push.v global.frames
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frames
; do instance_activate_region(0, 0, 320, 240, True)
        push.b true
        conv.b.v
        push.d 240.0
        conv.d.v
        push.d 320.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_activate_region/5
        popz.v
; do instance_deactivate_region(0, 0, 320, 240, False, True)
        push.b true
        conv.b.v
        push.b false
        conv.b.v
        push.d 240.0
        conv.d.v
        push.d 320.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_deactivate_region/6
        popz.v
