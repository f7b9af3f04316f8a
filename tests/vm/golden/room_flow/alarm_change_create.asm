; Generated from alarm_change.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "rooms": [{"name": "rm_two", "width": 64, "height": 64}]}
; rooms in order: rm_golden (0), rm_two (1); obj_golden is persistent. A room_goto in an alarm
; event ends the update after the alarm pass: no step, no end step and no drawing in that frame;
; the room changes after the present and the next frame runs in full
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_me = instance_find(asset_get_index("obj_golden"), 0)
        push.d 0.0
        conv.d.v
        push.s "obj_golden"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_find/2
        pop.v.v global.me
; set glob_me.alarm[0] = 2
        push.d 2.0
        conv.d.v
        push.v global.me
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.alarm[]
