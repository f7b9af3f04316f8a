; Generated from motion.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_box", "png": "box16.png"}, {"name": "spr_floor", "png": "floor64.png"}]}, "objects": [{"name": "obj_floor", "sprite": "spr_floor", "solid": true}], "golden": {"sprite": "spr_box"}}
; obj_golden draws spr_box (16x16, origin 0,0); obj_floor spr_floor (64x16), solid
; let box = self.sprite_index
        push.v self.sprite_index
        pop.v.v local.box
; motion_set, then motion_add on an instance at rest and at an angle to its motion
; do motion_set(90, 3)
        push.d 3.0
        conv.d.v
        push.d 90.0
        conv.d.v
        call.i motion_set/2
        popz.v
; show [self.direction, self.speed]
        push.v self.speed
        push.v self.direction
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do motion_set(0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i motion_set/2
        popz.v
; do motion_add(0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i motion_add/2
        popz.v
; show [self.direction, self.speed]
        push.v self.speed
        push.v self.direction
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do motion_add(90, 2)
        push.d 2.0
        conv.d.v
        push.d 90.0
        conv.d.v
        call.i motion_add/2
        popz.v
; show [self.direction, self.speed > 2.828, self.speed < 2.829]
        push.v self.speed
        push.d 2.829
        conv.d.v
        set.v.v lt
        conv.b.v
        push.v self.speed
        push.d 2.828
        conv.d.v
        set.v.v gt
        conv.b.v
        push.v self.direction
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do motion_set(0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i motion_set/2
        popz.v
; place_snapped: no snap tests nothing; 16 by 16 within 0.001
; let self.x = 32.0005
        push.d 32.0005
        conv.d.v
        pop.v.v self.x
; show [place_snapped(0, 0), place_snapped(16, 16), place_snapped(16, 0)]
        push.d 0.0
        conv.d.v
        push.d 16.0
        conv.d.v
        call.i place_snapped/2
        push.d 16.0
        conv.d.v
        push.d 16.0
        conv.d.v
        call.i place_snapped/2
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i place_snapped/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let self.x = 32.002
        push.d 32.002
        conv.d.v
        pop.v.v self.x
; show [place_snapped(16, 16), place_snapped(0, 16)]
        push.d 16.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i place_snapped/2
        push.d 16.0
        conv.d.v
        push.d 16.0
        conv.d.v
        call.i place_snapped/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; move_wrap in a room 64 wide: -0.5 comes in at 63.5; 70 goes out to 6; vert false keeps y
; let self.x = -0.5
        push.d -0.5
        conv.d.v
        pop.v.v self.x
; let self.y = -3
        push.d -3.0
        conv.d.v
        pop.v.v self.y
; do move_wrap(True, False, 0)
        push.d 0.0
        conv.d.v
        push.b false
        conv.b.v
        push.b true
        conv.b.v
        call.i move_wrap/3
        popz.v
; show [self.x, self.y]
        push.v self.y
        push.v self.x
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let self.x = 70
        push.d 70.0
        conv.d.v
        pop.v.v self.x
; do move_wrap(True, True, 0)
        push.d 0.0
        conv.d.v
        push.b true
        conv.b.v
        push.b true
        conv.b.v
        call.i move_wrap/3
        popz.v
; show [self.x, self.y]
        push.v self.y
        push.v self.x
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; move_and_collide: a 16x16 box falling at 45 degrees onto a floor (a 64x16 box at y 32) slides along it
; let floor = instance_create_depth(0, 32, 0, asset_get_index("obj_floor"))
        push.s "obj_floor"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.floor
; let self.x = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.x
; let self.y = 10
        push.d 10.0
        conv.d.v
        pop.v.v self.y
; let hits = move_and_collide(20, 20, asset_get_index("obj_floor"))
        push.s "obj_floor"
        conv.s.v
        call.i asset_get_index/1
        push.d 20.0
        conv.d.v
        push.d 20.0
        conv.d.v
        call.i move_and_collide/3
        pop.v.v local.hits
; each blocked step slides by the vector turned 45 degrees at the same length: x 5 + 3 x 7.07, y 15
; show [self.x > 26.2, self.x < 26.22, self.y, array_length(hits), array_get(hits, 0) == floor]
        push.d 0.0
        conv.d.v
        pushloc.v hits
        call.i array_get/2
        pushloc.v floor
        set.v.v eq
        conv.b.v
        pushloc.v hits
        call.i array_length/1
        push.v self.y
        push.v self.x
        push.d 26.22
        conv.d.v
        set.v.v lt
        conv.b.v
        push.v self.x
        push.d 26.2
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; max_x_move 0 never changes x; the floor is listed once however often it is met
; let self.x = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.x
; let self.y = 10
        push.d 10.0
        conv.d.v
        pop.v.v self.y
; let hits = move_and_collide(20, 20, asset_get_index("obj_floor"), 4, 0, 0, 0, -1)
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.s "obj_floor"
        conv.s.v
        call.i asset_get_index/1
        push.d 20.0
        conv.d.v
        push.d 20.0
        conv.d.v
        call.i move_and_collide/8
        pop.v.v local.hits
; show [self.x, self.y, array_length(hits)]
        pushloc.v hits
        call.i array_length/1
        push.v self.y
        push.v self.x
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a slide vector (1, 0) straight down onto the floor: every slide is blocked, so it stays
; let self.x = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.x
; let self.y = 10
        push.d 10.0
        conv.d.v
        pop.v.v self.y
; let hits = move_and_collide(0, 40, floor, 4, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v floor
        push.d 40.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i move_and_collide/6
        pop.v.v local.hits
; show [self.y, self.x > 0, array_length(hits)]
        pushloc.v hits
        call.i array_length/1
        push.v self.x
        push.d 0.0
        conv.d.v
        set.v.v gt
        conv.b.v
        push.v self.y
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; no vector, noone, and a start inside the floor: empty and unmoved
; let self.x = 5
        push.d 5.0
        conv.d.v
        pop.v.v self.x
; let self.y = 10
        push.d 10.0
        conv.d.v
        pop.v.v self.y
; show [move_and_collide(0, 0, floor), move_and_collide(10, 10, -4), self.x, self.y]
        push.v self.y
        push.v self.x
        push.d -4.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i move_and_collide/3
        pushloc.v floor
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i move_and_collide/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let self.y = 30
        push.d 30.0
        conv.d.v
        pop.v.v self.y
; show [move_and_collide(30, 0, floor), self.x, self.y]
        push.v self.y
        push.v self.x
        pushloc.v floor
        push.d 0.0
        conv.d.v
        push.d 30.0
        conv.d.v
        call.i move_and_collide/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; an array of targets (noone first): the slides widen until k = 3 clears the floor's left edge
; let self.x = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.x
; let self.y = 10
        push.d 10.0
        conv.d.v
        pop.v.v self.y
; let hits = move_and_collide(0, 40, [-4, floor])
        pushloc.v floor
        push.d -4.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.d 40.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i move_and_collide/3
        pop.v.v local.hits
; show [self.x, self.y, array_length(hits)]
        pushloc.v hits
        call.i array_length/1
        push.v self.y
        push.v self.x
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; place_meeting with -1 is never self; with an array of targets
; show [place_meeting(self.x, self.y, -1), place_meeting(0, 30, [floor]), place_meeting(0, 0, [floor]), instance_place(0, 30, [floor]) == floor]
        pushloc.v floor
        call.i @@NewVXLArray@@/1
        push.d 30.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_place/3
        pushloc.v floor
        set.v.v eq
        conv.b.v
        pushloc.v floor
        call.i @@NewVXLArray@@/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i place_meeting/3
        pushloc.v floor
        call.i @@NewVXLArray@@/1
        push.d 30.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i place_meeting/3
        push.d -1.0
        conv.d.v
        push.v self.y
        push.v self.x
        call.i place_meeting/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; move_random with snap 32 lands on multiples of 32 and only where it is free (the floor is solid)
; let bad = 0
        push.d 0.0
        conv.d.v
        pop.v.v local.bad
; for k 20
        push.d 0.0
        conv.d.v
        pop.v.v local.k
for_top_0:
        pushloc.v k
        push.d 20.0
        conv.d.v
        set.v.v lt
        bf for_end_0
; do move_random(32, 32)
        push.d 32.0
        conv.d.v
        push.d 32.0
        conv.d.v
        call.i move_random/2
        popz.v
; let bad = bad + (self.x % 32 != 0) + (self.y != 0)
        pushloc.v bad
        push.v self.x
        push.d 32.0
        conv.d.v
        mod.v.v
        push.d 0.0
        conv.d.v
        set.v.v ne
        conv.b.v
        add.v.v
        push.v self.y
        push.d 0.0
        conv.d.v
        set.v.v ne
        conv.b.v
        add.v.v
        pop.v.v local.bad
        pushloc.v k
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.k
        b for_top_0
for_end_0:
; show bad
        pushloc.v bad
        call.i show_debug_message/1
        popz.v
; a box as wide as the room has one x: 0
; let self.sprite_index = floor.sprite_index
        pushloc.v floor
        pushi.e -9
        push.v stack.sprite_index
        pop.v.v self.sprite_index
; do instance_destroy(floor)
        pushloc.v floor
        call.i instance_destroy/1
        popz.v
; let self.x = 5
        push.d 5.0
        conv.d.v
        pop.v.v self.x
; do move_random(0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i move_random/2
        popz.v
; show self.x
        push.v self.x
        call.i show_debug_message/1
        popz.v
; no free place in 100 tries: the instance stays
; let self.sprite_index = box
        pushloc.v box
        pop.v.v self.sprite_index
; let self.x = 3
        push.d 3.0
        conv.d.v
        pop.v.v self.x
; let self.y = 4
        push.d 4.0
        conv.d.v
        pop.v.v self.y
; do instance_create_depth(0, 0, 0, asset_get_index("obj_floor"))
        push.s "obj_floor"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
; do instance_create_depth(0, 16, 0, asset_get_index("obj_floor"))
        push.s "obj_floor"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
; do instance_create_depth(0, 32, 0, asset_get_index("obj_floor"))
        push.s "obj_floor"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
; do instance_create_depth(0, 48, 0, asset_get_index("obj_floor"))
        push.s "obj_floor"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 48.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
; do move_random(0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i move_random/2
        popz.v
; show [self.x, self.y]
        push.v self.y
        push.v self.x
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do instance_destroy(asset_get_index("obj_floor"))
        push.s "obj_floor"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_destroy/1
        popz.v
; instance_copy(false): same place and variables, no events; instance_id_get counts the active list
; let self.note = "kept"
        push.s "kept"
        conv.s.v
        pop.v.v self.note
; let c = instance_copy(False)
        push.b false
        conv.b.v
        call.i instance_copy/1
        pop.v.v local.c
; show [c.x, c.y, c.note, c == self.id, instance_id_get(0) == self.id, instance_exists(instance_id_get(-1)), instance_exists(instance_id_get(999))]
        push.d 999.0
        conv.d.v
        call.i instance_id_get/1
        call.i instance_exists/1
        push.d -1.0
        conv.d.v
        call.i instance_id_get/1
        call.i instance_exists/1
        push.d 0.0
        conv.d.v
        call.i instance_id_get/1
        push.v self.id
        set.v.v eq
        conv.b.v
        pushloc.v c
        push.v self.id
        set.v.v eq
        conv.b.v
        pushloc.v c
        pushi.e -9
        push.v stack.note
        pushloc.v c
        pushi.e -9
        push.v stack.y
        pushloc.v c
        pushi.e -9
        push.v stack.x
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; do instance_destroy(c)
        pushloc.v c
        call.i instance_destroy/1
        popz.v
; instance_copy(true) from another object runs the copy's create event
; let glob_copy = 1
        push.d 1.0
        conv.d.v
        pop.v.v global.copy
; do instance_create_depth(8, 8, 0, asset_get_index("obj_mover"))
        push.s "obj_mover"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
; failed creations are reported: a missing object, a layer name that is not there
; try instance_create_depth(0, 0, 0, 999)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 999.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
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
; try instance_create_layer(0, 0, "nowhere", asset_get_index("obj_mover"))
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "obj_mover"
        conv.s.v
        call.i asset_get_index/1
        push.s "nowhere"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_layer/4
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
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
