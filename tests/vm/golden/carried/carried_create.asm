; Generated from carried.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "rooms": [{"name": "rm_two", "width": 50, "height": 50}]}
; obj_golden is persistent and carried into rm_two, which has no instances of its own: it must still
; be drawn there (the room's only visible instance)
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
