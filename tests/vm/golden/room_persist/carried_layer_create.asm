; Generated from carried_layer.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "golden_room": {"layers": [{"name": "Actors", "type": "instances", "depth": 50, "instances": [100000]}]}, "rooms": [{"name": "rm_two", "width": 64, "height": 64, "layers": [{"name": "Other", "type": "instances", "depth": 10}]}]}
; obj_golden (id 100000) stands on rm_golden's layer "Actors" at depth 50 and is carried into rm_two,
; which has no layer of that name: it gets a new one of that name at its depth
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
