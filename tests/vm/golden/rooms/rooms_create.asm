; Generated from rooms.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"objects": [{"name": "obj_other"}], "rooms": [{"name": "rm_two", "width": 100, "height": 80, "views_enabled": true, "views": [{"visible": true, "view": [0, 0, 50, 40], "port": [0, 0, 100, 80]}], "instances": [{"object": "obj_golden", "x": 5, "y": 6}]}]}
; rooms in order: rm_golden (0), rm_two (1, one view)
; show [room_exists(1), room_exists(2), room_exists(-1), room_get_name(1), room_get_name(7)]
        push.d 7.0
        conv.d.v
        call.i room_get_name/1
        push.d 1.0
        conv.d.v
        call.i room_get_name/1
        push.d -1.0
        conv.d.v
        call.i room_exists/1
        push.d 2.0
        conv.d.v
        call.i room_exists/1
        push.d 1.0
        conv.d.v
        call.i room_exists/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try room_set_width(7, 10)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 10.0
        conv.d.v
        push.d 7.0
        conv.d.v
        call.i room_set_width/2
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
; views: a missing view index reads zeros and camera -1; a set viewport reads back
; show [room_get_viewport(1, 8), room_get_camera(1, 8), room_get_viewport(1, 0)]
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_get_viewport/2
        push.d 8.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_get_camera/2
        push.d 8.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_get_viewport/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do room_set_viewport(1, 0, False, 10, 20, 300, 200)
        push.d 200.0
        conv.d.v
        push.d 300.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.b false
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_set_viewport/7
        popz.v
; show room_get_viewport(1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_get_viewport/2
        call.i show_debug_message/1
        popz.v
; do room_set_camera(1, 0, 5)
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_set_camera/3
        popz.v
; show room_get_camera(1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_get_camera/2
        call.i show_debug_message/1
        popz.v
; settings change the stored definition
; do room_set_width(1, 120)
        push.d 120.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_set_width/2
        popz.v
; do room_set_height(1, 90)
        push.d 90.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_set_height/2
        popz.v
; do room_set_persistent(1, True)
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        call.i room_set_persistent/2
        popz.v
; do room_set_view_enabled(1, False)
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        call.i room_set_view_enabled/2
        popz.v
; let info = room_get_info(1, False, False, False)
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        call.i room_get_info/4
        pop.v.v local.info
; show [info.width, info.height, info.persistent, info.enableViews]
        pushloc.v info
        pushi.e -9
        push.v stack.enableViews
        pushloc.v info
        pushi.e -9
        push.v stack.persistent
        pushloc.v info
        pushi.e -9
        push.v stack.height
        pushloc.v info
        pushi.e -9
        push.v stack.width
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; rooms made at run time: consecutive indices named "__newroom" and the index
; let a = room_add()
        call.i room_add/0
        pop.v.v local.a
; let b = room_add()
        call.i room_add/0
        pop.v.v local.b
; show [a, b, room_get_name(a), room_get_name(b)]
        pushloc.v b
        call.i room_get_name/1
        pushloc.v a
        call.i room_get_name/1
        pushloc.v b
        pushloc.v a
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a stored instance added to a room not being run is only a record: its id is the next one handed out
; let other = asset_get_index("obj_other")
        push.s "obj_other"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.other
; let before = instance_create_depth(0, 0, 0, other)
        pushloc.v other
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.before
; let id = room_instance_add(a, 12.7, 3.2, other)
        pushloc.v other
        push.d 3.2
        conv.d.v
        push.d 12.7
        conv.d.v
        pushloc.v a
        call.i room_instance_add/4
        pop.v.v local.id
; show [real(id) - real(before), instance_exists(id), instance_number(other)]
        pushloc.v other
        call.i instance_number/1
        pushloc.v id
        call.i instance_exists/1
        pushloc.v id
        call.i real/1
        pushloc.v before
        call.i real/1
        sub.v.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let info = room_get_info(a, False, True, False)
        push.b false
        conv.b.v
        push.b true
        conv.b.v
        push.b false
        conv.b.v
        pushloc.v a
        call.i room_get_info/4
        pop.v.v local.info
; show [array_length(info.instances), info.instances]
        pushloc.v info
        pushi.e -9
        push.v stack.instances
        pushloc.v info
        pushi.e -9
        push.v stack.instances
        call.i array_length/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do room_instance_clear(a)
        pushloc.v a
        call.i room_instance_clear/1
        popz.v
; show array_length(room_get_info(a, False, True, False).instances)
        push.b false
        conv.b.v
        push.b true
        conv.b.v
        push.b false
        conv.b.v
        pushloc.v a
        call.i room_get_info/4
        pushi.e -9
        push.v stack.instances
        call.i array_length/1
        call.i show_debug_message/1
        popz.v
; try room_instance_add(99, 0, 0, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 99.0
        conv.d.v
        call.i room_instance_add/4
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_1
try_catch_1:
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
try_done_1:
; duplicate copies the definition; assign needs a filled target
; let d = room_duplicate(1)
        push.d 1.0
        conv.d.v
        call.i room_duplicate/1
        pop.v.v local.d
; show [d, room_get_info(d, False, False, False).width, room_get_viewport(d, 0)]
        push.d 0.0
        conv.d.v
        pushloc.v d
        call.i room_get_viewport/2
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        pushloc.v d
        call.i room_get_info/4
        pushi.e -9
        push.v stack.width
        pushloc.v d
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try room_duplicate(-1)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.0
        conv.d.v
        call.i room_duplicate/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_2
try_catch_2:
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
try_done_2:
; do room_assign(a, 1)
        push.d 1.0
        conv.d.v
        pushloc.v a
        call.i room_assign/2
        popz.v
; show room_get_info(a, False, False, False).width
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        pushloc.v a
        call.i room_get_info/4
        pushi.e -9
        push.v stack.width
        call.i show_debug_message/1
        popz.v
; try room_assign(a, 50)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 50.0
        conv.d.v
        pushloc.v a
        call.i room_assign/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_3
try_catch_3:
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
try_done_3:
; show [room_set_background_colour(0, 0, 0), room_set_background_color(1, 2, 3)]
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_set_background_color/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i room_set_background_colour/3
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
