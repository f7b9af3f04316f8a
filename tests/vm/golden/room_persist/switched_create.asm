; Generated from switched.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "rooms": [{"name": "rm_keep", "width": 64, "height": 64, "persistent": true, "instances": [{"object": "obj_k", "x": 3, "y": 4}]}, {"name": "rm_plain", "width": 64, "height": 64, "instances": [{"object": "obj_k", "x": 5, "y": 6}]}]}
; rooms in order: rm_golden (0), rm_keep (1, persistent, holds obj_k), rm_plain (2, holds obj_k);
; obj_golden is persistent. room_persistent set while in a room decides what leaving it does: a
; persistent room switched off is built again from its record, a plain room switched on is kept
; as it was left (room_persistent 0.4 rounds to off, 0.6 to on)
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_K = asset_get_index("obj_k")
        push.s "obj_k"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.K
