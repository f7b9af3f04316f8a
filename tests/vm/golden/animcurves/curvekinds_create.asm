; Generated from curvekinds.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON in curvekinds.mkjson-extra
; curve 0: bezier, smooth, linear channels (from the data file); values are shown times 10000, rounded
; let c = animcurve_get(0)
        push.d 0.0
        conv.d.v
        call.i animcurve_get/1
        pop.v.v local.c
; let bez = animcurve_get_channel(c, "bez")
        push.s "bez"
        conv.s.v
        pushloc.v c
        call.i animcurve_get_channel/2
        pop.v.v local.bez
; show [bez.type, bez.iterations, round(animcurve_channel_evaluate(bez, 0.3) * 10000), round(animcurve_channel_evaluate(bez, 0.5) * 10000), round(animcurve_channel_evaluate(bez, 0.9) * 10000)]
        push.d 0.9
        conv.d.v
        pushloc.v bez
        call.i animcurve_channel_evaluate/2
        push.d 10000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 0.5
        conv.d.v
        pushloc.v bez
        call.i animcurve_channel_evaluate/2
        push.d 10000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 0.3
        conv.d.v
        pushloc.v bez
        call.i animcurve_channel_evaluate/2
        push.d 10000.0
        conv.d.v
        mul.v.v
        call.i round/1
        pushloc.v bez
        pushi.e -9
        push.v stack.iterations
        pushloc.v bez
        pushi.e -9
        push.v stack.type
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let sm = animcurve_get_channel(c, "smooth")
        push.s "smooth"
        conv.s.v
        pushloc.v c
        call.i animcurve_get_channel/2
        pop.v.v local.sm
; show [round(animcurve_channel_evaluate(sm, 0.1) * 10000), round(animcurve_channel_evaluate(sm, 0.25) * 10000), round(animcurve_channel_evaluate(sm, 0.5) * 10000), round(animcurve_channel_evaluate(sm, 0.8) * 10000)]
        push.d 0.8
        conv.d.v
        pushloc.v sm
        call.i animcurve_channel_evaluate/2
        push.d 10000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 0.5
        conv.d.v
        pushloc.v sm
        call.i animcurve_channel_evaluate/2
        push.d 10000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 0.25
        conv.d.v
        pushloc.v sm
        call.i animcurve_channel_evaluate/2
        push.d 10000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 0.1
        conv.d.v
        pushloc.v sm
        call.i animcurve_channel_evaluate/2
        push.d 10000.0
        conv.d.v
        mul.v.v
        call.i round/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; values all below zero: the range runs from the lowest value up to a tiny positive number
; let ng = animcurve_get_channel(c, "neg")
        push.s "neg"
        conv.s.v
        pushloc.v c
        call.i animcurve_get_channel/2
        pop.v.v local.ng
; show [round(animcurve_channel_evaluate(ng, 0.1) * 10000), round(animcurve_channel_evaluate(ng, 0.3) * 10000)]
        push.d 0.3
        conv.d.v
        pushloc.v ng
        call.i animcurve_channel_evaluate/2
        push.d 10000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 0.1
        conv.d.v
        pushloc.v ng
        call.i animcurve_channel_evaluate/2
        push.d 10000.0
        conv.d.v
        mul.v.v
        call.i round/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a range below 1 is not stretched
; let hf = animcurve_get_channel(c, "half")
        push.s "half"
        conv.s.v
        pushloc.v c
        call.i animcurve_get_channel/2
        pop.v.v local.hf
; show [round(animcurve_channel_evaluate(hf, 0.1) * 10000), round(animcurve_channel_evaluate(hf, 0.3) * 10000)]
        push.d 0.3
        conv.d.v
        pushloc.v hf
        call.i animcurve_channel_evaluate/2
        push.d 10000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 0.1
        conv.d.v
        pushloc.v hf
        call.i animcurve_channel_evaluate/2
        push.d 10000.0
        conv.d.v
        mul.v.v
        call.i round/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; the first pair of a linear channel is extended before its first point
; show animcurve_channel_evaluate(animcurve_get_channel(c, "late"), 0)
        push.d 0.0
        conv.d.v
        push.s "late"
        conv.s.v
        pushloc.v c
        call.i animcurve_get_channel/2
        call.i animcurve_channel_evaluate/2
        call.i show_debug_message/1
        popz.v
; changing the type or the iterations bakes again
; set sm.type = 0
        push.d 0.0
        conv.d.v
        pushloc.v sm
        pushi.e -9
        pop.v.v stack.type
; show animcurve_channel_evaluate(sm, 0.25)
        push.d 0.25
        conv.d.v
        pushloc.v sm
        call.i animcurve_channel_evaluate/2
        call.i show_debug_message/1
        popz.v
; set sm.type = 1
        push.d 1.0
        conv.d.v
        pushloc.v sm
        pushi.e -9
        pop.v.v stack.type
; set sm.iterations = 4
        push.d 4.0
        conv.d.v
        pushloc.v sm
        pushi.e -9
        pop.v.v stack.iterations
; show round(animcurve_channel_evaluate(sm, 0.25) * 10000)
        push.d 0.25
        conv.d.v
        pushloc.v sm
        call.i animcurve_channel_evaluate/2
        push.d 10000.0
        conv.d.v
        mul.v.v
        call.i round/1
        call.i show_debug_message/1
        popz.v
; property errors
; try c.channels[9]
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v c
        pushi.e -9
        push.d 9.0
        conv.d.v
        conv.v.i
        push.v stack.channels[]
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
; try c.name[0]
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v c
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.name[]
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
; try set c.channels[0] = bez
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v bez
        pushloc.v c
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.channels[]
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
; try set c.channels = [bez, 3]
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 3.0
        conv.d.v
        pushloc.v bez
        call.i @@NewVXLArray@@/2
        pushloc.v c
        pushi.e -9
        pop.v.v stack.channels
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
; try set bez.points[0] = 1
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v bez
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.points[]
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
; try set bez.points = [animcurve_point_new(), bez]
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v bez
        call.i animcurve_point_new/0
        call.i @@NewVXLArray@@/2
        pushloc.v bez
        pushi.e -9
        pop.v.v stack.points
        push.s "ok"
        conv.s.v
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
; show [array_length(c.channels), array_length(bez.points)]
        pushloc.v bez
        pushi.e -9
        push.v stack.points
        call.i array_length/1
        pushloc.v c
        pushi.e -9
        push.v stack.channels
        call.i array_length/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a write of something that is not an array is ignored
; set bez.points = 5
        push.d 5.0
        conv.d.v
        pushloc.v bez
        pushi.e -9
        pop.v.v stack.points
; show array_length(bez.points)
        pushloc.v bez
        pushi.e -9
        push.v stack.points
        call.i array_length/1
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
