; Generated from lifecycle.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; create, destroy and clean-up order; with over a set that changes in its body (two targets are
; visited first then second, three or more from the last collected to the first; instances created
; in the body are not visited, destroyed ones still are)
; let glob_A = asset_get_index("obj_a")
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.A
; let glob_B = asset_get_index("obj_b")
        push.s "obj_b"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.B
; let glob_selfkill = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.selfkill
; show "-- create and destroy"
        push.s "-- create and destroy"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; let a1 = instance_create_depth(1, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.a1
; show ["after create", instance_number(glob_A)]
        push.v global.A
        call.i instance_number/1
        push.s "after create"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do instance_destroy(a1)
        pushloc.v a1
        call.i instance_destroy/1
        popz.v
; show ["after destroy", instance_exists(a1), instance_number(glob_A)]
        push.v global.A
        call.i instance_number/1
        pushloc.v a1
        call.i instance_exists/1
        push.s "after destroy"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do instance_destroy(a1)
        pushloc.v a1
        call.i instance_destroy/1
        popz.v
; show "second destroy: nothing"
        push.s "second destroy: nothing"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; let glob_selfkill = 1
        push.d 1.0
        conv.d.v
        pop.v.v global.selfkill
; let a2 = instance_create_depth(2, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.a2
; let glob_selfkill = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.selfkill
; show ["self-destroyed in create", instance_exists(a2)]
        pushloc.v a2
        call.i instance_exists/1
        push.s "self-destroyed in create"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show "-- destroy without event"
        push.s "-- destroy without event"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; let a3 = instance_create_depth(3, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.a3
; do instance_destroy(a3, False)
        push.b false
        conv.b.v
        pushloc.v a3
        call.i instance_destroy/2
        popz.v
; show "-- with over a growing set"
        push.s "-- with over a growing set"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; do instance_create_depth(4, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
; do instance_create_depth(5, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
; let glob_n = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.n
; with glob_A
        push.v global.A
        conv.v.i
        pushenv with_end_0
with_body_0:
; let glob_n = glob_n + 1
        push.v global.n
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.n
; show ["with visits", self.x]
        push.v self.x
        push.s "with visits"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do instance_create_depth(self.x + 10, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v self.x
        push.d 10.0
        conv.d.v
        add.v.v
        call.i instance_create_depth/4
        popz.v
with_end_0:
        popenv with_body_0
; show ["visited", glob_n, instance_number(glob_A)]
        push.v global.A
        call.i instance_number/1
        push.v global.n
        push.s "visited"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show "-- with where the body destroys another"
        push.s "-- with where the body destroys another"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; with glob_A
        push.v global.A
        conv.v.i
        pushenv with_end_1
with_body_1:
; show ["visit", self.x]
        push.v self.x
        push.s "visit"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do instance_destroy(glob_A)
        push.v global.A
        call.i instance_destroy/1
        popz.v
with_end_1:
        popenv with_body_1
; show ["left", instance_number(glob_A)]
        push.v global.A
        call.i instance_number/1
        push.s "left"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show "-- instance_change with events"
        push.s "-- instance_change with events"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; let c = instance_create_depth(7, 0, 0, glob_A)
        push.v global.A
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 7.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.c
; with c
        pushloc.v c
        conv.v.i
        pushenv with_end_2
with_body_2:
; do instance_change(glob_B, True)
        push.b true
        conv.b.v
        push.v global.B
        call.i instance_change/2
        popz.v
; show ["changed", self.object_index == glob_B, instance_number(glob_A), instance_number(glob_B)]
        push.v global.B
        call.i instance_number/1
        push.v global.A
        call.i instance_number/1
        push.v self.object_index
        push.v global.B
        set.v.v eq
        conv.b.v
        push.s "changed"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
with_end_2:
        popenv with_body_2
; with glob_B
        push.v global.B
        conv.v.i
        pushenv with_end_3
with_body_3:
; show ["with B sees", self.x]
        push.v self.x
        push.s "with B sees"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
with_end_3:
        popenv with_body_3
; show "-- all"
        push.s "-- all"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; with -3
        push.d -3.0
        conv.d.v
        conv.v.i
        pushenv with_end_4
with_body_4:
; show ["all", object_get_name(self.object_index), self.x]
        push.v self.x
        push.v self.object_index
        call.i object_get_name/1
        push.s "all"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
with_end_4:
        popenv with_body_4
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
