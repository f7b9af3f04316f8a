; Generated from curveslots.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with curveslots.mkjson-extra (four curve slots, the second empty) as its extra JSON
; an absent entry of the data file still takes its slot, as an empty curve that scripts may destroy
; show [animcurve_exists(0), animcurve_exists(1), animcurve_exists(2), animcurve_exists(3), animcurve_exists(4)]
        push.d 4.0
        conv.d.v
        call.i animcurve_exists/1
        push.d 3.0
        conv.d.v
        call.i animcurve_exists/1
        push.d 2.0
        conv.d.v
        call.i animcurve_exists/1
        push.d 1.0
        conv.d.v
        call.i animcurve_exists/1
        push.d 0.0
        conv.d.v
        call.i animcurve_exists/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let e = animcurve_get(1)
        push.d 1.0
        conv.d.v
        call.i animcurve_get/1
        pop.v.v local.e
; show [e.name, e.channels, animcurve_get(2).channels, animcurve_get(3).name]
        push.d 3.0
        conv.d.v
        call.i animcurve_get/1
        pushi.e -9
        push.v stack.name
        push.d 2.0
        conv.d.v
        call.i animcurve_get/1
        pushi.e -9
        push.v stack.channels
        pushloc.v e
        pushi.e -9
        push.v stack.channels
        pushloc.v e
        pushi.e -9
        push.v stack.name
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [asset_get_index("curve_c"), asset_get_index("curve_b"), asset_get_index("curve_x")]
        push.s "curve_x"
        conv.s.v
        call.i asset_get_index/1
        push.s "curve_b"
        conv.s.v
        call.i asset_get_index/1
        push.s "curve_c"
        conv.s.v
        call.i asset_get_index/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do animcurve_destroy(e)
        pushloc.v e
        call.i animcurve_destroy/1
        popz.v
; show [animcurve_exists(1), animcurve_exists(3)]
        push.d 3.0
        conv.d.v
        call.i animcurve_exists/1
        push.d 1.0
        conv.d.v
        call.i animcurve_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try animcurve_get(1)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i animcurve_get/1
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
; try animcurve_destroy(2)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        call.i animcurve_destroy/1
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
; the next curve takes the emptied slot; the table then grows past the last slot
; let n = animcurve_create()
        call.i animcurve_create/0
        pop.v.v local.n
; show [animcurve_exists(1), animcurve_get(1) == n]
        push.d 1.0
        conv.d.v
        call.i animcurve_get/1
        pushloc.v n
        set.v.v eq
        conv.b.v
        push.d 1.0
        conv.d.v
        call.i animcurve_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let m = animcurve_create()
        call.i animcurve_create/0
        pop.v.v local.m
; show [animcurve_exists(4), animcurve_get(4) == m]
        push.d 4.0
        conv.d.v
        call.i animcurve_get/1
        pushloc.v m
        set.v.v eq
        conv.b.v
        push.d 4.0
        conv.d.v
        call.i animcurve_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; channels written as an array of channels; a channel that is not a channel is refused
; let ch = animcurve_channel_new()
        call.i animcurve_channel_new/0
        pop.v.v local.ch
; set ch.name = "k"
        push.s "k"
        conv.s.v
        pushloc.v ch
        pushi.e -9
        pop.v.v stack.name
; set ch.type = 1
        push.d 1.0
        conv.d.v
        pushloc.v ch
        pushi.e -9
        pop.v.v stack.type
; set ch.iterations = 0
        push.d 0.0
        conv.d.v
        pushloc.v ch
        pushi.e -9
        pop.v.v stack.iterations
; let p0 = animcurve_point_new()
        call.i animcurve_point_new/0
        pop.v.v local.p0
; let p1 = animcurve_point_new()
        call.i animcurve_point_new/0
        pop.v.v local.p1
; set p1.posx = 1
        push.d 1.0
        conv.d.v
        pushloc.v p1
        pushi.e -9
        pop.v.v stack.posx
; set p1.value = 8
        push.d 8.0
        conv.d.v
        pushloc.v p1
        pushi.e -9
        pop.v.v stack.value
; set ch.points = [p0, p1]
        pushloc.v p1
        pushloc.v p0
        call.i @@NewVXLArray@@/2
        pushloc.v ch
        pushi.e -9
        pop.v.v stack.points
; set n.channels = [ch]
        pushloc.v ch
        call.i @@NewVXLArray@@/1
        pushloc.v n
        pushi.e -9
        pop.v.v stack.channels
; show [n.channels[0].name, ch.type, ch.iterations, array_length(ch.points), p1.posx, p1.value]
        pushloc.v p1
        pushi.e -9
        push.v stack.value
        pushloc.v p1
        pushi.e -9
        push.v stack.posx
        pushloc.v ch
        pushi.e -9
        push.v stack.points
        call.i array_length/1
        pushloc.v ch
        pushi.e -9
        push.v stack.iterations
        pushloc.v ch
        pushi.e -9
        push.v stack.type
        pushloc.v n
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.channels[]
        pushi.e -9
        push.v stack.name
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; a smooth channel of iterations 0 bakes only its last point
; show animcurve_channel_evaluate(ch, 0.5)
        push.d 0.5
        conv.d.v
        pushloc.v ch
        call.i animcurve_channel_evaluate/2
        call.i show_debug_message/1
        popz.v
; set ch.iterations = 2
        push.d 2.0
        conv.d.v
        pushloc.v ch
        pushi.e -9
        pop.v.v stack.iterations
; show round(animcurve_channel_evaluate(ch, 0.5) * 1000)
        push.d 0.5
        conv.d.v
        pushloc.v ch
        call.i animcurve_channel_evaluate/2
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i round/1
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
