; Generated from end_requests.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "rooms": [{"name": "rm_two", "width": 64, "height": 64}, {"name": "rm_three", "width": 64, "height": 64}]}
; rooms in order: rm_golden (0), rm_two (1), rm_three (2); obj_golden is persistent. The room-end
; events run with no request pending (room_get_name of the room being left, and instances made
; there get their create event until a request is made) and the request that ended the room is restored after them: a
; room_goto made in a room-end event is overridden
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
