; Generated from room_end_cameras.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "golden_room": {"views_enabled": true, "views": [{"visible": true, "view": [0, 0, 32, 32], "port": [0, 0, 64, 64]}]}, "rooms": [{"name": "rm_keep", "width": 64, "height": 64, "persistent": true, "views_enabled": true, "views": [{"visible": true, "view": [0, 0, 16, 16], "port": [0, 0, 64, 64]}]}, {"name": "rm_three", "width": 64, "height": 64}]}
; rooms in order: rm_golden (0, view 0 32 wide), rm_keep (1, persistent, view 0 16 wide), rm_three
; (2); obj_golden is persistent. The camera a room made for its view is freed as the room ends,
; before its room-end events, unless the room is persistent: in rm_golden's room-end event the
; camera is gone (its width reads -1), in rm_keep's it is still there
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
