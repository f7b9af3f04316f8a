; Generated from pending_change.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "rooms": [{"name": "rm_two", "width": 64, "height": 64}]}
; rooms in order: rm_golden (0), rm_two (1); obj_golden is persistent, obj_k is not. Once a room
; change is pending, a non-persistent instance of a non-persistent room hears no event but its
; clean-up: instances made then get no pre-create or create event
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_K = asset_get_index("obj_k")
        push.s "obj_k"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.K
; let glob_k1 = instance_create_depth(0, 0, 0, glob_K, struct("tag", "k1"))
        push.s "k1"
        conv.s.v
        push.s "tag"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.K
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/5
        pop.v.v global.k1
