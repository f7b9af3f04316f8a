; Generated from room_persist.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "object_fields": {"obj_wanderer": {"persistent": true}}, "rooms": [{"name": "rm_keep", "width": 64, "height": 64, "persistent": true, "instances": [{"object": "obj_keep", "x": 3, "y": 4}]}, {"name": "rm_two", "width": 64, "height": 64, "instances": [{"object": "obj_placed", "x": 1, "y": 1}], "creation_code": "push.s \"rm_two creation code\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n"}]}
; rooms in order: rm_golden (0, holds the persistent obj_golden), rm_keep (1, persistent, holds
; obj_keep), rm_two (2, holds obj_placed, has creation code); obj_wanderer is persistent
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_K = asset_get_index("obj_keep")
        push.s "obj_keep"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.K
; let glob_W = asset_get_index("obj_wanderer")
        push.s "obj_wanderer"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.W
; let glob_P = asset_get_index("obj_placed")
        push.s "obj_placed"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.P
; show "golden create"
        push.s "golden create"
        conv.s.v
        call.i show_debug_message/1
        popz.v
