; Generated from saving.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "objects": [{"name": "obj_a"}, {"name": "obj_b"}], "rooms": [{"name": "rm_two", "width": 64, "height": 64}]}
; a ds_map, which a load leaves alone, counts the frames
; a save made in the same pass as a deactivation, a re-activation and an instance_change, loaded
; later: every instance is where the end of that pass would have put it
; let glob_m = ds_map_create()
        call.i ds_map_create/0
        pop.v.v global.m
; do ds_map_set(glob_m, "f", 0)
        push.d 0.0
        conv.d.v
        push.s "f"
        conv.s.v
        push.v global.m
        call.i ds_map_set/3
        popz.v
; let glob_A = asset_get_index("obj_a")
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.A
; let glob_B = asset_get_index("obj_b")
        push.s "obj_b"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.B
; let glob_s = "saved string"
        push.s "saved string"
        conv.s.v
        pop.v.v global.s
; let glob_back = instance_create_depth(1, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.back
; do instance_deactivate_object(glob_back)
        push.v global.back
        call.i instance_deactivate_object/1
        popz.v
