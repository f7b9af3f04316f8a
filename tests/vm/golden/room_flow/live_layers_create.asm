; Generated from live_layers.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "rooms": [{"name": "rm_two", "width": 64, "height": 64, "layers": [{"name": "Bg", "type": "instances", "depth": 30}]}]}
; rooms in order: rm_golden (0), rm_two (1, a layer "Bg" at depth 30); obj_golden is persistent.
; Changes to a layer of the room being run leave the stored definition alone: room_get_info reads
; the stored layer, and the non-persistent room entered again has its layer as stored
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
