; Generated from requests.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "rooms": [{"name": "rm_two", "width": 64, "height": 64, "instances": [{"object": "obj_r", "x": 0, "y": 0}]}], "objects": [{"name": "obj_w", "persistent": true}]}
; rooms in order: rm_golden (0), rm_two (1, holds obj_r); obj_golden is persistent. A request made
; in the first room's create event switches before the first frame; of two requests in one step
; the last wins (a room_goto to the current room restarts it, a room change after game_restart
; replaces the restart); room_restart in a room-start event restarts the room once more
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_rs = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.rs
; show "golden create"
        push.s "golden create"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
