; Generated from requests.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; show ["step", glob_f, room_get_name(bltn_room), instance_number(asset_get_index("obj_r"))]
        push.s "obj_r"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        pushbltn.v room
        call.i room_get_name/1
        push.v global.f
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; if glob_f == 1
        push.v global.f
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; carried instances: one on a layer made by layer_create keeps its layer's name, one placed at a
; depth stands on a layer the runner makes for that depth again
; let glob_ly = layer_create(40, "dyn")
        push.s "dyn"
        conv.s.v
        push.d 40.0
        conv.d.v
        call.i layer_create/2
        pop.v.v global.ly
; do layer_add_instance(glob_ly, self.id)
        push.v self.id
        push.v global.ly
        call.i layer_add_instance/2
        popz.v
; let glob_w = instance_create_depth(0, 0, 33, asset_get_index("obj_w"))
        push.s "obj_w"
        conv.s.v
        call.i asset_get_index/1
        push.d 33.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.w
; do room_goto(0)
        push.d 0.0
        conv.d.v
        call.i room_goto/1
        popz.v
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_0:
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; show [layer_get_name(self.layer), self.depth, layer_get_depth(self.layer), glob_w.layer, glob_w.depth]
        push.v global.w
        pushi.e -9
        push.v stack.depth
        push.v global.w
        pushi.e -9
        push.v stack.layer
        push.v self.layer
        call.i layer_get_depth/1
        push.v self.depth
        push.v self.layer
        call.i layer_get_name/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; do game_restart()
        call.i game_restart/0
        popz.v
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_1:
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; a room made at run time is entered with the instance records added to it
; let glob_n = room_add()
        call.i room_add/0
        pop.v.v global.n
; do room_set_width(glob_n, 32)
        push.d 32.0
        conv.d.v
        push.v global.n
        call.i room_set_width/2
        popz.v
; do room_instance_add(glob_n, 5, 6, asset_get_index("obj_r"))
        push.s "obj_r"
        conv.s.v
        call.i asset_get_index/1
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.v global.n
        call.i room_instance_add/4
        popz.v
; do room_goto(glob_n)
        push.v global.n
        call.i room_goto/1
        popz.v
if_end_2:
; if glob_f == 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; show [bltn_room_width, bltn_room_height, instance_find(asset_get_index("obj_r"), 0).x]
        push.d 0.0
        conv.d.v
        push.s "obj_r"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_find/2
        pushi.e -9
        push.v stack.x
        pushbltn.v room_height
        pushbltn.v room_width
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a record added to the current room makes no instance now; a copy of rm_two is entered as rm_two
; do room_instance_add(bltn_room, 1, 1, asset_get_index("obj_r"))
        push.s "obj_r"
        conv.s.v
        call.i asset_get_index/1
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushbltn.v room
        call.i room_instance_add/4
        popz.v
; show instance_number(asset_get_index("obj_r"))
        push.s "obj_r"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        call.i show_debug_message/1
        popz.v
; a setter on the current room changes its stored definition, not the room being run
; do room_set_width(bltn_room, 48)
        push.d 48.0
        conv.d.v
        pushbltn.v room
        call.i room_set_width/2
        popz.v
; show [bltn_room_width, room_get_info(bltn_room, False, False, False).width]
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        pushbltn.v room
        call.i room_get_info/4
        pushi.e -9
        push.v stack.width
        pushbltn.v room_width
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do room_goto(room_duplicate(1))
        push.d 1.0
        conv.d.v
        call.i room_duplicate/1
        call.i room_goto/1
        popz.v
if_end_3:
; if glob_f == 5
        push.v global.f
        push.d 5.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; show [room_get_name(bltn_room), bltn_room_width, instance_number(asset_get_index("obj_r"))]
        push.s "obj_r"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        pushbltn.v room_width
        pushbltn.v room
        call.i room_get_name/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_4:
