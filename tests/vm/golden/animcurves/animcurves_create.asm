; Generated from animcurves.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"animation_curves": [{"name": "curve_ramp", "channels": [{"name": "up", "type": "linear", "points": [[0, 0], [1, 10]]}, {"name": "flat", "type": "linear", "points": [[0, 3]]}, {"name": "none", "type": "linear", "points": []}]}]}}
; curve 0 (from the data file): "up" rises 0..10, "flat" is one point at 3, "none" has no points
; let c = animcurve_get(0)
        push.d 0.0
        conv.d.v
        call.i animcurve_get/1
        pop.v.v local.c
; let up = animcurve_get_channel(c, "up")
        push.s "up"
        conv.s.v
        pushloc.v c
        call.i animcurve_get_channel/2
        pop.v.v local.up
; show [animcurve_exists(0), animcurve_exists(c), animcurve_exists(5), c.name, up.name]
        pushloc.v up
        pushi.e -9
        push.v stack.name
        pushloc.v c
        pushi.e -9
        push.v stack.name
        push.d 5.0
        conv.d.v
        call.i animcurve_exists/1
        pushloc.v c
        call.i animcurve_exists/1
        push.d 0.0
        conv.d.v
        call.i animcurve_exists/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; evaluation clamps below 0 and above 1; one point gives its value, none gives 0
; show [animcurve_channel_evaluate(up, 0.25), animcurve_channel_evaluate(up, -1), animcurve_channel_evaluate(up, 2)]
        push.d 2.0
        conv.d.v
        pushloc.v up
        call.i animcurve_channel_evaluate/2
        push.d -1.0
        conv.d.v
        pushloc.v up
        call.i animcurve_channel_evaluate/2
        push.d 0.25
        conv.d.v
        pushloc.v up
        call.i animcurve_channel_evaluate/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [animcurve_channel_evaluate(animcurve_get_channel(0, "flat"), 0.7), animcurve_channel_evaluate(animcurve_get_channel(0, 2), 0.5)]
        push.d 0.5
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i animcurve_get_channel/2
        call.i animcurve_channel_evaluate/2
        push.d 0.7
        conv.d.v
        push.s "flat"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i animcurve_get_channel/2
        call.i animcurve_channel_evaluate/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a changed point is used at once (the channel is baked again)
; let pts = up.points
        pushloc.v up
        pushi.e -9
        push.v stack.points
        pop.v.v local.pts
; do variable_struct_set(array_get(pts, 1), "value", 20)
        push.d 20.0
        conv.d.v
        push.s "value"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v pts
        call.i array_get/2
        call.i variable_struct_set/3
        popz.v
; show animcurve_channel_evaluate(up, 0.5)
        push.d 0.5
        conv.d.v
        pushloc.v up
        call.i animcurve_channel_evaluate/2
        call.i show_debug_message/1
        popz.v
; channel lookups by name and index; an unknown name is -1 without a report
; show [animcurve_get_channel_index(0, "flat"), animcurve_get_channel_index(c, "FLAT"), animcurve_get_channel(0, "nope")]
        push.s "nope"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i animcurve_get_channel/2
        push.s "FLAT"
        conv.s.v
        pushloc.v c
        call.i animcurve_get_channel_index/2
        push.s "flat"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i animcurve_get_channel_index/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try animcurve_get_channel(0, 3)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i animcurve_get_channel/2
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
; try animcurve_get_channel(up, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        pushloc.v up
        call.i animcurve_get_channel/2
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
; show animcurve_get_channel(7, 0)
        push.d 0.0
        conv.d.v
        push.d 7.0
        conv.d.v
        call.i animcurve_get_channel/2
        call.i show_debug_message/1
        popz.v
; try animcurve_get_channel_index(0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i animcurve_get_channel_index/2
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
; try animcurve_get(9)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 9.0
        conv.d.v
        call.i animcurve_get/1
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
; try animcurve_channel_evaluate(c, 0.5)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.5
        conv.d.v
        pushloc.v c
        call.i animcurve_channel_evaluate/2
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
; try animcurve_channel_evaluate(up)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v up
        call.i animcurve_channel_evaluate/1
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
; a data-file curve cannot be destroyed and stays usable
; try animcurve_destroy(c)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v c
        call.i animcurve_destroy/1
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
; show animcurve_exists(c)
        pushloc.v c
        call.i animcurve_exists/1
        call.i show_debug_message/1
        popz.v
; script-made curves: channels and points built as structs; a destroyed slot is reused
; let n = animcurve_create()
        call.i animcurve_create/0
        pop.v.v local.n
; let ch = animcurve_channel_new()
        call.i animcurve_channel_new/0
        pop.v.v local.ch
; let p0 = animcurve_point_new()
        call.i animcurve_point_new/0
        pop.v.v local.p0
; let p1 = animcurve_point_new()
        call.i animcurve_point_new/0
        pop.v.v local.p1
; do variable_struct_set(p1, "posx", 1)
        push.d 1.0
        conv.d.v
        push.s "posx"
        conv.s.v
        pushloc.v p1
        call.i variable_struct_set/3
        popz.v
; do variable_struct_set(p1, "value", 4)
        push.d 4.0
        conv.d.v
        push.s "value"
        conv.s.v
        pushloc.v p1
        call.i variable_struct_set/3
        popz.v
; do variable_struct_set(ch, "name", "made")
        push.s "made"
        conv.s.v
        push.s "name"
        conv.s.v
        pushloc.v ch
        call.i variable_struct_set/3
        popz.v
; do variable_struct_set(ch, "points", [p0, p1])
        pushloc.v p1
        pushloc.v p0
        call.i @@NewVXLArray@@/2
        push.s "points"
        conv.s.v
        pushloc.v ch
        call.i variable_struct_set/3
        popz.v
; do variable_struct_set(n, "channels", [ch])
        pushloc.v ch
        call.i @@NewVXLArray@@/1
        push.s "channels"
        conv.s.v
        pushloc.v n
        call.i variable_struct_set/3
        popz.v
; show [animcurve_channel_evaluate(animcurve_get_channel(n, "made"), 0.5), animcurve_get_channel_index(n, "made")]
        push.s "made"
        conv.s.v
        pushloc.v n
        call.i animcurve_get_channel_index/2
        push.d 0.5
        conv.d.v
        push.s "made"
        conv.s.v
        pushloc.v n
        call.i animcurve_get_channel/2
        call.i animcurve_channel_evaluate/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let before = animcurve_exists(n)
        pushloc.v n
        call.i animcurve_exists/1
        pop.v.v local.before
; do animcurve_destroy(n)
        pushloc.v n
        call.i animcurve_destroy/1
        popz.v
; show [before, animcurve_exists(n), animcurve_exists(1)]
        push.d 1.0
        conv.d.v
        call.i animcurve_exists/1
        pushloc.v n
        call.i animcurve_exists/1
        pushloc.v before
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; the struct is still the curve: destroying it again does nothing
; try animcurve_destroy(n)
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v n
        call.i animcurve_destroy/1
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
; try animcurve_destroy(1)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i animcurve_destroy/1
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
; let m = animcurve_create()
        call.i animcurve_create/0
        pop.v.v local.m
; show animcurve_exists(1)
        push.d 1.0
        conv.d.v
        call.i animcurve_exists/1
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
