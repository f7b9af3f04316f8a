; Generated from kept_save.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "rooms": [{"name": "rm_keep", "width": 64, "height": 64, "persistent": true, "instances": [{"object": "obj_keep", "x": 3, "y": 4}]}, {"name": "rm_two", "width": 64, "height": 64}]}
; a save made in rm_two while the persistent rm_keep is kept holds rm_keep as it was left (its
; instance moved to x 7); changed again and then loaded, rm_keep entered once more has its saved
; instance back, without a create event. A ds_map, which a load leaves alone, counts the steps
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
; let glob_K = asset_get_index("obj_keep")
        push.s "obj_keep"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.K
