; Generated from saving.gold: each statement is the comment above its code.
; let f = ds_map_find_value(glob_m, "f") + 1
        push.s "f"
        conv.s.v
        push.v global.m
        call.i ds_map_find_value/2
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.f
; do ds_map_set(glob_m, "f", f)
        pushloc.v f
        push.s "f"
        conv.s.v
        push.v global.m
        call.i ds_map_set/3
        popz.v
; show ["frame", f, room_get_name(bltn_room), instance_number(glob_A), instance_number(glob_B), glob_s]
        push.v global.s
        push.v global.B
        call.i instance_number/1
        push.v global.A
        call.i instance_number/1
        pushbltn.v room
        call.i room_get_name/1
        pushloc.v f
        push.s "frame"
        conv.s.v
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; if f == 1
        pushloc.v f
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; let a1 = instance_create_depth(10, 20, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.a1
; let glob_a1 = a1
        pushloc.v a1
        pop.v.v global.a1
; set a1.arr = [1, "two", 3]
        push.d 3.0
        conv.d.v
        push.s "two"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        pushloc.v a1
        pushi.e -9
        pop.v.v stack.arr
; set a1.big = i64(1234567890123)
        push.l 1234567890123
        conv.l.v
        pushloc.v a1
        pushi.e -9
        pop.v.v stack.big
; with a1
        pushloc.v a1
        conv.v.i
        pushenv with_end_1
with_body_1:
; do alarm_set(0, 3)
        push.d 3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i alarm_set/2
        popz.v
with_end_1:
        popenv with_body_1
; let glob_gone = instance_create_depth(30, 40, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 30.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.gone
; do instance_deactivate_object(glob_gone)
        push.v global.gone
        call.i instance_deactivate_object/1
        popz.v
; do instance_activate_object(glob_back)
        push.v global.back
        call.i instance_activate_object/1
        popz.v
; let glob_changed = instance_create_depth(50, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 50.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.changed
; with glob_changed
        push.v global.changed
        conv.v.i
        pushenv with_end_2
with_body_2:
; do instance_change(glob_B, False)
        push.b false
        conv.b.v
        push.v global.B
        call.i instance_change/2
        popz.v
with_end_2:
        popenv with_body_2
; let self.mine = 5
        push.d 5.0
        conv.d.v
        pop.v.v self.mine
; do game_save("s.dat")
        push.s "s.dat"
        conv.s.v
        call.i game_save/1
        popz.v
; show ["saved", instance_number(glob_A), instance_number(glob_B)]
        push.v global.B
        call.i instance_number/1
        push.v global.A
        call.i instance_number/1
        push.s "saved"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do instance_destroy(a1)
        pushloc.v a1
        call.i instance_destroy/1
        popz.v
; let glob_s = "changed"
        push.s "changed"
        conv.s.v
        pop.v.v global.s
; let self.mine = 6
        push.d 6.0
        conv.d.v
        pop.v.v self.mine
; do game_load("s.dat")
        push.s "s.dat"
        conv.s.v
        call.i game_load/1
        popz.v
; show ["load queued", instance_number(glob_A), glob_s, self.mine, instance_exists(a1)]
        pushloc.v a1
        call.i instance_exists/1
        push.v self.mine
        push.v global.s
        push.v global.A
        call.i instance_number/1
        push.s "load queued"
        conv.s.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
if_end_0:
; if f == 2
        pushloc.v f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; show ["restored", glob_s, self.mine, instance_exists(glob_back), instance_exists(glob_gone), instance_exists(glob_changed), instance_number(-3)]
        push.d -3.0
        conv.d.v
        call.i instance_number/1
        push.v global.changed
        call.i instance_exists/1
        push.v global.gone
        call.i instance_exists/1
        push.v global.back
        call.i instance_exists/1
        push.v self.mine
        push.v global.s
        push.s "restored"
        conv.s.v
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; with glob_A
        push.v global.A
        conv.v.i
        pushenv with_end_4
with_body_4:
; show [self.x, self.y, alarm_get(0)]
        push.d 0.0
        conv.d.v
        call.i alarm_get/1
        push.v self.y
        push.v self.x
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
with_end_4:
        popenv with_body_4
; with glob_B
        push.v global.B
        conv.v.i
        pushenv with_end_5
with_body_5:
; show ["b", self.x]
        push.v self.x
        push.s "b"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
with_end_5:
        popenv with_body_5
; show [glob_a1.arr, glob_a1.big]
        push.v global.a1
        pushi.e -9
        push.v stack.big
        push.v global.a1
        pushi.e -9
        push.v stack.arr
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do instance_activate_object(glob_A)
        push.v global.A
        call.i instance_activate_object/1
        popz.v
; show ["activated", instance_number(glob_A), instance_exists(glob_gone)]
        push.v global.gone
        call.i instance_exists/1
        push.v global.A
        call.i instance_number/1
        push.s "activated"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_3:
; if f == 3
        pushloc.v f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_6
; do game_load("s.dat")
        push.s "s.dat"
        conv.s.v
        call.i game_load/1
        popz.v
if_end_6:
; if f == 4
        pushloc.v f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_7
; with glob_A
        push.v global.A
        conv.v.i
        pushenv with_end_8
with_body_8:
; show [self.x, self.y, alarm_get(0)]
        push.d 0.0
        conv.d.v
        call.i alarm_get/1
        push.v self.y
        push.v self.x
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
with_end_8:
        popenv with_body_8
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_7:
