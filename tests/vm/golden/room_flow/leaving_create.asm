; Generated from leaving.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "object_fields": {"obj_p": {"persistent": true}}, "rooms": [{"name": "rm_two", "width": 64, "height": 64}]}
; rooms in order: rm_golden (0), rm_two (1); obj_golden and obj_p are persistent. Leaving a
; non-persistent room: only active instances hear the room end; the clean-up events run for the
; active instances first, then the deactivated ones; a deactivated persistent instance is not
; carried and, being persistent, gets no clean-up event
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_A = asset_get_index("obj_a")
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.A
; let glob_P = asset_get_index("obj_p")
        push.s "obj_p"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.P
