; Generated from room_info.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON below (rm_info: views, a background, an instance layer, assets, two tilemaps)
; rm_info is room 1: 5 layers; tilemap "run" is 4 x 2 cells of 5 (one run), "mixed" holds 1, 2, 3 then 7 five times
; let info = room_get_info(1)
        push.d 1.0
        conv.d.v
        call.i room_get_info/1
        pop.v.v local.info
; show [info.width, info.height, info.persistent, info.creationCode, info.physicsWorld, info.enableViews]
        pushloc.v info
        pushi.e -9
        push.v stack.enableViews
        pushloc.v info
        pushi.e -9
        push.v stack.physicsWorld
        pushloc.v info
        pushi.e -9
        push.v stack.creationCode
        pushloc.v info
        pushi.e -9
        push.v stack.persistent
        pushloc.v info
        pushi.e -9
        push.v stack.height
        pushloc.v info
        pushi.e -9
        push.v stack.width
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [array_length(info.views), array_length(info.layers), array_length(info.instances)]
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
        push.v stack.views
        call.i array_length/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show info.views
        pushloc.v info
        pushi.e -9
        push.v stack.views
        call.i show_debug_message/1
        popz.v
; show info.instances
        pushloc.v info
        pushi.e -9
        push.v stack.instances
        call.i show_debug_message/1
        popz.v
; let ls = info.layers
        pushloc.v info
        pushi.e -9
        push.v stack.layers
        pop.v.v local.ls
; show array_get(ls, 0)
        push.d 0.0
        conv.d.v
        pushloc.v ls
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
; show array_get(ls, 1)
        push.d 1.0
        conv.d.v
        pushloc.v ls
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
; show array_get(ls, 2)
        push.d 2.0
        conv.d.v
        pushloc.v ls
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
; show array_get(ls, 3)
        push.d 3.0
        conv.d.v
        pushloc.v ls
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
; show array_get(ls, 4)
        push.d 4.0
        conv.d.v
        pushloc.v ls
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
; the flags leave their sections out; without layers the element flags do nothing
; let bare = room_get_info(1, False, False, False, True, True)
        push.b true
        conv.b.v
        push.b true
        conv.b.v
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        call.i room_get_info/6
        pop.v.v local.bare
; show [variable_struct_exists(bare, "views"), variable_struct_exists(bare, "instances"), variable_struct_exists(bare, "layers")]
        push.s "layers"
        conv.s.v
        pushloc.v bare
        call.i variable_struct_exists/2
        push.s "instances"
        conv.s.v
        pushloc.v bare
        call.i variable_struct_exists/2
        push.s "views"
        conv.s.v
        pushloc.v bare
        call.i variable_struct_exists/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let noel = room_get_info(1, True, True, True, False)
        push.b false
        conv.b.v
        push.b true
        conv.b.v
        push.b true
        conv.b.v
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        call.i room_get_info/5
        pop.v.v local.noel
; show variable_struct_exists(array_get(noel.layers, 0), "elements")
        push.s "elements"
        conv.s.v
        push.d 0.0
        conv.d.v
        pushloc.v noel
        pushi.e -9
        push.v stack.layers
        call.i array_get/2
        call.i variable_struct_exists/2
        call.i show_debug_message/1
        popz.v
; let notiles = room_get_info(1, False, False, True, True, False)
        push.b false
        conv.b.v
        push.b true
        conv.b.v
        push.b true
        conv.b.v
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        call.i room_get_info/6
        pop.v.v local.notiles
; show array_get(array_get(notiles.layers, 0).elements, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v notiles
        pushi.e -9
        push.v stack.layers
        call.i array_get/2
        pushi.e -9
        push.v stack.elements
        call.i array_get/2
        call.i show_debug_message/1
        popz.v
; a room without stored instances has an empty list; a missing room is a reference error
; show room_get_info(0, False, True, False).instances
        push.b false
        conv.b.v
        push.b true
        conv.b.v
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        call.i room_get_info/4
        pushi.e -9
        push.v stack.instances
        call.i show_debug_message/1
        popz.v
; try room_get_info(5)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        call.i room_get_info/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_0
try_catch_0:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_0:
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
