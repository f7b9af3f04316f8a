; Generated from persist_restart.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "rooms": [{"name": "rm_keep", "width": 64, "height": 64, "persistent": true, "instances": [{"object": "obj_k", "x": 3, "y": 4}]}]}
; rooms in order: rm_golden (0), rm_keep (1, persistent, holds obj_k); obj_golden is persistent.
; Restarting a persistent room keeps it as it was left (its instances and a layer made there), with
; no create events; a game_restart after a room_goto in the same step wins: the game ends (room end,
; game end), the persistent obj_golden is dropped and made again by the first room, globals stay,
; and the persistent room is built again from its record
; if variable_global_exists("f")
        push.s "f"
        conv.s.v
        call.i variable_global_exists/1
        conv.v.b
        bf if_end_0
; show ["restarted", glob_f, room_get_name(bltn_room), instance_number(self.object_index)]
        push.v self.object_index
        call.i instance_number/1
        pushbltn.v room
        call.i room_get_name/1
        push.v global.f
        push.s "restarted"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_0:
; if variable_global_exists("f") == False
        push.s "f"
        conv.s.v
        call.i variable_global_exists/1
        push.b false
        conv.b.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_K = asset_get_index("obj_k")
        push.s "obj_k"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.K
; show "golden create"
        push.s "golden create"
        conv.s.v
        call.i show_debug_message/1
        popz.v
if_end_1:
