; Generated from curvewrites.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; writes of the wrong kind to channel and point properties are refused and leave the old value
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
; set p1.posx = 1
        push.d 1.0
        conv.d.v
        pushloc.v p1
        pushi.e -9
        pop.v.v stack.posx
; set p1.value = 10
        push.d 10.0
        conv.d.v
        pushloc.v p1
        pushi.e -9
        pop.v.v stack.value
; try set ch.type = "abc"
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "abc"
        conv.s.v
        pushloc.v ch
        pushi.e -9
        pop.v.v stack.type
        push.s "ok"
        conv.s.v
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
; try set ch.iterations = undefined
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        pushloc.v ch
        pushi.e -9
        pop.v.v stack.iterations
        push.s "ok"
        conv.s.v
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
; try set p0.posx = "x"
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        pushloc.v p0
        pushi.e -9
        pop.v.v stack.posx
        push.s "ok"
        conv.s.v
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
; try set p1.value = undefined
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        pushloc.v p1
        pushi.e -9
        pop.v.v stack.value
        push.s "ok"
        conv.s.v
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
; try set p1.posx = [1]
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        pushloc.v p1
        pushi.e -9
        pop.v.v stack.posx
        push.s "ok"
        conv.s.v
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
; show [ch.type, ch.iterations, p0.posx, p1.posx, p1.value]
        pushloc.v p1
        pushi.e -9
        push.v stack.value
        pushloc.v p1
        pushi.e -9
        push.v stack.posx
        pushloc.v p0
        pushi.e -9
        push.v stack.posx
        pushloc.v ch
        pushi.e -9
        push.v stack.iterations
        pushloc.v ch
        pushi.e -9
        push.v stack.type
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; texts and numbers in text form are taken as they convert
; set n.name = 5
        push.d 5.0
        conv.d.v
        pushloc.v n
        pushi.e -9
        pop.v.v stack.name
; set p0.value = "2"
        push.s "2"
        conv.s.v
        pushloc.v p0
        pushi.e -9
        pop.v.v stack.value
; show [n.name, p0.value]
        pushloc.v p0
        pushi.e -9
        push.v stack.value
        pushloc.v n
        pushi.e -9
        push.v stack.name
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set p0.value = 0
        push.d 0.0
        conv.d.v
        pushloc.v p0
        pushi.e -9
        pop.v.v stack.value
; positions: clamped to 0..1; a text converts when it holds a number
; show [animcurve_channel_evaluate(ch, inf), animcurve_channel_evaluate(ch, 0 - inf), animcurve_channel_evaluate(ch, 1e300)]
        push.d 1e+300
        conv.d.v
        pushloc.v ch
        call.i animcurve_channel_evaluate/2
        push.d 0.0
        conv.d.v
        push.d inf
        conv.d.v
        sub.v.v
        pushloc.v ch
        call.i animcurve_channel_evaluate/2
        push.d inf
        conv.d.v
        pushloc.v ch
        call.i animcurve_channel_evaluate/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try animcurve_channel_evaluate(ch, "0.25")
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "0.25"
        conv.s.v
        pushloc.v ch
        call.i animcurve_channel_evaluate/2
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
; try animcurve_channel_evaluate(ch, undefined)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        pushloc.v ch
        call.i animcurve_channel_evaluate/2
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
; channel indexes are truncated; a name is never read as an index
; show [animcurve_get_channel(n, 0.7) == ch, animcurve_get_channel(n, -0.5) == ch, animcurve_get_channel(n, "0")]
        push.s "0"
        conv.s.v
        pushloc.v n
        call.i animcurve_get_channel/2
        push.d -0.5
        conv.d.v
        pushloc.v n
        call.i animcurve_get_channel/2
        pushloc.v ch
        set.v.v eq
        conv.b.v
        push.d 0.7
        conv.d.v
        pushloc.v n
        call.i animcurve_get_channel/2
        pushloc.v ch
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; two points at one position: linear joins up to the first and on from the second
; let q = animcurve_point_new()
        call.i animcurve_point_new/0
        pop.v.v local.q
; set q.posx = 0.5
        push.d 0.5
        conv.d.v
        pushloc.v q
        pushi.e -9
        pop.v.v stack.posx
; set q.value = 3
        push.d 3.0
        conv.d.v
        pushloc.v q
        pushi.e -9
        pop.v.v stack.value
; let r = animcurve_point_new()
        call.i animcurve_point_new/0
        pop.v.v local.r
; set r.posx = 0.5
        push.d 0.5
        conv.d.v
        pushloc.v r
        pushi.e -9
        pop.v.v stack.posx
; set r.value = 7
        push.d 7.0
        conv.d.v
        pushloc.v r
        pushi.e -9
        pop.v.v stack.value
; let e = animcurve_point_new()
        call.i animcurve_point_new/0
        pop.v.v local.e
; set e.posx = 1
        push.d 1.0
        conv.d.v
        pushloc.v e
        pushi.e -9
        pop.v.v stack.posx
; set e.value = 9
        push.d 9.0
        conv.d.v
        pushloc.v e
        pushi.e -9
        pop.v.v stack.value
; let d = animcurve_channel_new()
        call.i animcurve_channel_new/0
        pop.v.v local.d
; set d.points = [p0, q, r, e]
        pushloc.v e
        pushloc.v r
        pushloc.v q
        pushloc.v p0
        call.i @@NewVXLArray@@/4
        pushloc.v d
        pushi.e -9
        pop.v.v stack.points
; show [animcurve_channel_evaluate(d, 0.25), animcurve_channel_evaluate(d, 0.5), animcurve_channel_evaluate(d, 0.75)]
        push.d 0.75
        conv.d.v
        pushloc.v d
        call.i animcurve_channel_evaluate/2
        push.d 0.5
        conv.d.v
        pushloc.v d
        call.i animcurve_channel_evaluate/2
        push.d 0.25
        conv.d.v
        pushloc.v d
        call.i animcurve_channel_evaluate/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; set d.type = 2
        push.d 2.0
        conv.d.v
        pushloc.v d
        pushi.e -9
        pop.v.v stack.type
; show [animcurve_channel_evaluate(d, 0.25), animcurve_channel_evaluate(d, 0.5), animcurve_channel_evaluate(d, 0.75)]
        push.d 0.75
        conv.d.v
        pushloc.v d
        call.i animcurve_channel_evaluate/2
        push.d 0.5
        conv.d.v
        pushloc.v d
        call.i animcurve_channel_evaluate/2
        push.d 0.25
        conv.d.v
        pushloc.v d
        call.i animcurve_channel_evaluate/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a point listed twice, and one point alone (linear gives its value, bezier has nothing to bake)
; set d.type = 1
        push.d 1.0
        conv.d.v
        pushloc.v d
        pushi.e -9
        pop.v.v stack.type
; set d.points = [q, q]
        pushloc.v q
        pushloc.v q
        call.i @@NewVXLArray@@/2
        pushloc.v d
        pushi.e -9
        pop.v.v stack.points
; show [animcurve_channel_evaluate(d, 0.25), animcurve_channel_evaluate(d, 0.75)]
        push.d 0.75
        conv.d.v
        pushloc.v d
        call.i animcurve_channel_evaluate/2
        push.d 0.25
        conv.d.v
        pushloc.v d
        call.i animcurve_channel_evaluate/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set d.points = [q]
        pushloc.v q
        call.i @@NewVXLArray@@/1
        pushloc.v d
        pushi.e -9
        pop.v.v stack.points
; set d.type = 2
        push.d 2.0
        conv.d.v
        pushloc.v d
        pushi.e -9
        pop.v.v stack.type
; show animcurve_channel_evaluate(d, 0.5)
        push.d 0.5
        conv.d.v
        pushloc.v d
        call.i animcurve_channel_evaluate/2
        call.i show_debug_message/1
        popz.v
; set d.type = 0
        push.d 0.0
        conv.d.v
        pushloc.v d
        pushi.e -9
        pop.v.v stack.type
; show animcurve_channel_evaluate(d, 0.5)
        push.d 0.5
        conv.d.v
        pushloc.v d
        call.i animcurve_channel_evaluate/2
        call.i show_debug_message/1
        popz.v
; points are not sorted: the search runs over them as listed
; set d.points = [e, q, p0]
        pushloc.v p0
        pushloc.v q
        pushloc.v e
        call.i @@NewVXLArray@@/3
        pushloc.v d
        pushi.e -9
        pop.v.v stack.points
; show [animcurve_channel_evaluate(d, 0), animcurve_channel_evaluate(d, 1)]
        push.d 1.0
        conv.d.v
        pushloc.v d
        call.i animcurve_channel_evaluate/2
        push.d 0.0
        conv.d.v
        pushloc.v d
        call.i animcurve_channel_evaluate/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; an iteration count far past any need bakes within the sample bound
; set d.type = 1
        push.d 1.0
        conv.d.v
        pushloc.v d
        pushi.e -9
        pop.v.v stack.type
; set d.points = [p0, e]
        pushloc.v e
        pushloc.v p0
        call.i @@NewVXLArray@@/2
        pushloc.v d
        pushi.e -9
        pop.v.v stack.points
; set d.iterations = 2000000000
        push.d 2000000000.0
        conv.d.v
        pushloc.v d
        pushi.e -9
        pop.v.v stack.iterations
; show animcurve_channel_evaluate(d, 0.5)
        push.d 0.5
        conv.d.v
        pushloc.v d
        call.i animcurve_channel_evaluate/2
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
