; Generated from other_room.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"objects": [{"name": "obj_q"}], "golden": {"persistent": true}, "rooms": [{"name": "rm_two", "width": 64, "height": 64, "views": [{"visible": false, "view": [0, 0, 64, 64], "port": [0, 0, 64, 64]}]}]}
; rooms in order: rm_golden (0), rm_two (1, one hidden view, views off); obj_golden is persistent.
; The room setters change another room's stored definition, which is what the room is made from
; when it is entered: its size, views, persistence and a stored instance added to it
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_Q = asset_get_index("obj_q")
        push.s "obj_q"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.Q
