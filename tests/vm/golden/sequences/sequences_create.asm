; Generated from sequences.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; sequences made by scripts take consecutive free slots; a destroyed slot is reused
; let s1 = sequence_create()
        call.i sequence_create/0
        pop.v.v local.s1
; let s2 = sequence_create()
        call.i sequence_create/0
        pop.v.v local.s2
; show [sequence_exists(0), sequence_exists(1), sequence_exists(s1), sequence_exists(9999)]
        push.d 9999.0
        conv.d.v
        call.i sequence_exists/1
        pushloc.v s1
        call.i sequence_exists/1
        push.d 1.0
        conv.d.v
        call.i sequence_exists/1
        push.d 0.0
        conv.d.v
        call.i sequence_exists/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [sequence_get(1) == s2, sequence_get(s2) == s2, is_struct(s2)]
        pushloc.v s2
        call.i is_struct/1
        pushloc.v s2
        call.i sequence_get/1
        pushloc.v s2
        set.v.v eq
        conv.b.v
        push.d 1.0
        conv.d.v
        call.i sequence_get/1
        pushloc.v s2
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do sequence_destroy(s1)
        pushloc.v s1
        call.i sequence_destroy/1
        popz.v
; show [sequence_exists(s1), sequence_exists(0)]
        push.d 0.0
        conv.d.v
        call.i sequence_exists/1
        pushloc.v s1
        call.i sequence_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let s3 = sequence_create()
        call.i sequence_create/0
        pop.v.v local.s3
; show [sequence_exists(0), sequence_get(0) == s3]
        push.d 0.0
        conv.d.v
        call.i sequence_get/1
        pushloc.v s3
        set.v.v eq
        conv.b.v
        push.d 0.0
        conv.d.v
        call.i sequence_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a destroyed sequence's struct is still that sequence: destroying it again does nothing
; try sequence_destroy(s1)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v s1
        call.i sequence_destroy/1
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
; show sequence_get(s1) == s1
        pushloc.v s1
        call.i sequence_get/1
        pushloc.v s1
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; an index outside the table is the reference read's error
; try sequence_get(77)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 77.0
        conv.d.v
        call.i sequence_get/1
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
; try sequence_get(-1)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.0
        conv.d.v
        call.i sequence_get/1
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
; try sequence_get("no_such_sequence")
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "no_such_sequence"
        conv.s.v
        call.i sequence_get/1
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
; try sequence_destroy()
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i sequence_destroy/0
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_4
try_catch_4:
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
try_done_4:
; try sequence_exists()
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i sequence_exists/0
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_5
try_catch_5:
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
try_done_5:
; an empty sequence makes no objects; an empty slot answers -1
; let s4 = sequence_create()
        call.i sequence_create/0
        pop.v.v local.s4
; do sequence_destroy(s4)
        pushloc.v s4
        call.i sequence_destroy/1
        popz.v
; show [sequence_get_objects(s3), sequence_get_objects(2)]
        push.d 2.0
        conv.d.v
        call.i sequence_get_objects/1
        pushloc.v s3
        call.i sequence_get_objects/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try sequence_get_objects(55)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 55.0
        conv.d.v
        call.i sequence_get_objects/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_6
try_catch_6:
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
try_done_6:
; constructors by type: keyframes and keyframe data of the key types, tracks of the track types
; show [is_struct(sequence_keyframe_new(15)), is_struct(sequence_keyframe_new(1)), is_struct(sequence_keyframedata_new(14)), is_struct(sequence_keyframedata_new(16))]
        push.d 16.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        call.i is_struct/1
        push.d 14.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        call.i is_struct/1
        push.d 1.0
        conv.d.v
        call.i sequence_keyframe_new/1
        call.i is_struct/1
        push.d 15.0
        conv.d.v
        call.i sequence_keyframe_new/1
        call.i is_struct/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try sequence_keyframe_new(8)
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 8.0
        conv.d.v
        call.i sequence_keyframe_new/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_7
try_catch_7:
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
try_done_7:
; try sequence_keyframe_new(0)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i sequence_keyframe_new/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_8
try_catch_8:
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
try_done_8:
; try sequence_keyframedata_new(19)
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 19.0
        conv.d.v
        call.i sequence_keyframedata_new/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_9
try_catch_9:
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
try_done_9:
; try sequence_track_new(15)
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 15.0
        conv.d.v
        call.i sequence_track_new/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_10
try_catch_10:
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
try_done_10:
; try sequence_track_new(12)
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 12.0
        conv.d.v
        call.i sequence_track_new/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_11
try_catch_11:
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
try_done_11:
; try sequence_track_new()
        push.i -1
        conv.i.v
        push.i &try_catch_12
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i sequence_track_new/0
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_12
try_catch_12:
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
try_done_12:
; show [is_struct(sequence_track_new(11)), is_struct(sequence_track_new(3)), is_struct(sequence_track_new(19))]
        push.d 19.0
        conv.d.v
        call.i sequence_track_new/1
        call.i is_struct/1
        push.d 3.0
        conv.d.v
        call.i sequence_track_new/1
        call.i is_struct/1
        push.d 11.0
        conv.d.v
        call.i sequence_track_new/1
        call.i is_struct/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try sequence_instance_override_object(s3, 0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_13
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v s3
        call.i sequence_instance_override_object/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_13
try_catch_13:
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
try_done_13:
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
