; Generated from resources.gold: each statement is the comment above its code.
; obj_boot, the first room's only instance: prints the first room's description, makes a room at
; run time with two instances and goes there
; let info = room_get_info(0, False, True, True, True, False)
        push.b false
        conv.b.v
        push.b true
        conv.b.v
        push.b true
        conv.b.v
        push.b true
        conv.b.v
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        call.i room_get_info/6
        pop.v.v local.info
; show ["first room", info.width, info.height, array_length(info.layers), array_length(info.instances)]
        pushloc.v info
        pushi.e -9
        push.v stack.instances
        call.i array_length/1
        pushloc.v info
        pushi.e -9
        push.v stack.layers
        call.i array_length/1
        pushloc.v info
        pushi.e -9
        push.v stack.height
        pushloc.v info
        pushi.e -9
        push.v stack.width
        push.s "first room"
        conv.s.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show array_get(info.instances, 0)
        push.d 0.0
        conv.d.v
        pushloc.v info
        pushi.e -9
        push.v stack.instances
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
; let r = room_add()
        call.i room_add/0
        pop.v.v local.r
; do room_set_width(r, 320)
        push.d 320.0
        conv.d.v
        pushloc.v r
        call.i room_set_width/2
        popz.v
; do room_set_height(r, 240)
        push.d 240.0
        conv.d.v
        pushloc.v r
        call.i room_set_height/2
        popz.v
; do room_instance_add(r, 40, 60, asset_get_index("obj_walker"))
        push.s "obj_walker"
        conv.s.v
        call.i asset_get_index/1
        push.d 60.0
        conv.d.v
        push.d 40.0
        conv.d.v
        pushloc.v r
        call.i room_instance_add/4
        popz.v
; do room_instance_add(r, 250, 120, asset_get_index("obj_pulser"))
        push.s "obj_pulser"
        conv.s.v
        call.i asset_get_index/1
        push.d 120.0
        conv.d.v
        push.d 250.0
        conv.d.v
        pushloc.v r
        call.i room_instance_add/4
        popz.v
; show ["made", room_get_name(r), array_length(room_get_info(r).instances)]
        pushloc.v r
        call.i room_get_info/1
        pushi.e -9
        push.v stack.instances
        call.i array_length/1
        pushloc.v r
        call.i room_get_name/1
        push.s "made"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do room_goto(r)
        pushloc.v r
        call.i room_goto/1
        popz.v
; the walker builds a rectangle path, turns it by 30 degrees about its centre and walks it round
; a room made at run time does not clear the display: the walker clears it at the start of drawing
; the pulser's scale follows the channel "scale" of the curve ac_pulse, once a second
