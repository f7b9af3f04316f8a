; Generated from with_targets.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"objects": [{"name": "obj_a"}]}
; with-statements over the keywords and over instances in each state: self and other swap in the
; body and come back after it, nested bodies see the enclosing target as other, noone and a
; destroyed instance run no body, global and local are errors that leave self as it was
; let glob_A = asset_get_index("obj_a")
        push.s "obj_a"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v global.A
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
; let self.tag = "golden"
        push.s "golden"
        conv.s.v
        pop.v.v self.tag
; show "-- self and other"
        push.s "-- self and other"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; with -1
        push.d -1.0
        conv.d.v
        conv.v.i
        pushenv with_end_0
with_body_0:
; show ["self", self.tag, other.tag]
        push.v other.tag
        push.v self.tag
        push.s "self"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
with_end_0:
        popenv with_body_0
; with a1
        pushloc.v a1
        conv.v.i
        pushenv with_end_1
with_body_1:
; show ["a1", self.x, other.tag]
        push.v other.tag
        push.v self.x
        push.s "a1"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; with -2
        push.d -2.0
        conv.d.v
        conv.v.i
        pushenv with_end_2
with_body_2:
; show ["other inside", self.tag, other.x]
        push.v other.x
        push.v self.tag
        push.s "other inside"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
with_end_2:
        popenv with_body_2
; show ["back in a1", self.x, other.tag]
        push.v other.tag
        push.v self.x
        push.s "back in a1"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
with_end_1:
        popenv with_body_1
; show ["after", self.tag]
        push.v self.tag
        push.s "after"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show "-- noone"
        push.s "-- noone"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; with -4
        push.d -4.0
        conv.d.v
        conv.v.i
        pushenv with_end_3
with_body_3:
; show "noone ran"
        push.s "noone ran"
        conv.s.v
        call.i show_debug_message/1
        popz.v
with_end_3:
        popenv with_body_3
; show "-- all: more than two targets, the last collected first"
        push.s "-- all: more than two targets, the last collected first"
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
; show "-- a destroyed instance is no target"
        push.s "-- a destroyed instance is no target"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; do instance_destroy(a2)
        pushloc.v a2
        call.i instance_destroy/1
        popz.v
; with a2
        pushloc.v a2
        conv.v.i
        pushenv with_end_5
with_body_5:
; show "destroyed ran"
        push.s "destroyed ran"
        conv.s.v
        call.i show_debug_message/1
        popz.v
with_end_5:
        popenv with_body_5
; with glob_A
        push.v global.A
        conv.v.i
        pushenv with_end_6
with_body_6:
; show ["A", self.x]
        push.v self.x
        push.s "A"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
with_end_6:
        popenv with_body_6
; with -3
        push.d -3.0
        conv.d.v
        conv.v.i
        pushenv with_end_7
with_body_7:
; show ["all again", object_get_name(self.object_index), self.x]
        push.v self.x
        push.v self.object_index
        call.i object_get_name/1
        push.s "all again"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
with_end_7:
        popenv with_body_7
; show "-- nested over the same object"
        push.s "-- nested over the same object"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; with glob_A
        push.v global.A
        conv.v.i
        pushenv with_end_8
with_body_8:
; with glob_A
        push.v global.A
        conv.v.i
        pushenv with_end_9
with_body_9:
; show [other.x, self.x]
        push.v self.x
        push.v other.x
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
with_end_9:
        popenv with_body_9
with_end_8:
        popenv with_body_8
; show "-- targets given as values"
        push.s "-- targets given as values"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; let st = struct("tag", "st")
        push.s "st"
        conv.s.v
        push.s "tag"
        conv.s.v
        call.i @@NewObject@@/2
        pop.v.v local.st
; withv st
        pushloc.v st
        pushi.e -9
        pushenv with_end_10
with_body_10:
; show ["struct", self.tag, other.tag]
        push.v other.tag
        push.v self.tag
        push.s "struct"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; withv a1
        pushloc.v a1
        pushi.e -9
        pushenv with_end_11
with_body_11:
; show ["instance in struct", self.x, other.tag]
        push.v other.tag
        push.v self.x
        push.s "instance in struct"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
with_end_11:
        popenv with_body_11
with_end_10:
        popenv with_body_10
; withv undefined
        call.i scr_undef/0
        pushi.e -9
        pushenv with_end_12
with_body_12:
; show "undefined ran"
        push.s "undefined ran"
        conv.s.v
        call.i show_debug_message/1
        popz.v
with_end_12:
        popenv with_body_12
; withv a3.id
        pushloc.v a3
        pushi.e -9
        push.v stack.id
        pushi.e -9
        pushenv with_end_13
with_body_13:
; show ["id", self.x]
        push.v self.x
        push.s "id"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
with_end_13:
        popenv with_body_13
; try scr_array([a1, a3])
        push.i -1
        conv.i.v
        push.i &try_catch_14
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v a3
        pushloc.v a1
        call.i @@NewVXLArray@@/2
        call.i scr_array/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_14
try_catch_14:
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
try_done_14:
; show "-- global and local"
        push.s "-- global and local"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; try scr_global()
        push.i -1
        conv.i.v
        push.i &try_catch_15
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_global/0
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_15
try_catch_15:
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
try_done_15:
; try scr_local()
        push.i -1
        conv.i.v
        push.i &try_catch_16
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_local/0
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_16
try_catch_16:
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
try_done_16:
; show ["self still", self.tag]
        push.v self.tag
        push.s "self still"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
