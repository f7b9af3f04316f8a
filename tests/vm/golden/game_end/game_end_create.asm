; Generated from game_end.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"object_fields": {"obj_p": {"persistent": true}}}
; game end: the room end event on every instance, then the game end event, then the clean-up of
; the persistent instances, then the room goes with the clean-up of its other instances, active
; ones first, then the deactivated ones; the last clean-up prints the end of the case
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_A = asset_get_index("obj_a")
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.A
; do instance_create_depth(1, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
; do instance_create_depth(2, 0, 0, asset_get_index("obj_p"))
        push.s "obj_p"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
; do instance_create_depth(3, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
; let glob_d = instance_create_depth(4, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.d
; do instance_deactivate_object(glob_d)
        push.v global.d
        call.i instance_deactivate_object/1
        popz.v
