; Generated from callstack.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; byte code with line tables: each frame is "name:line", the line of the instruction the frame is at
; show debug_get_callstack()
        call.i debug_get_callstack/0
        call.i show_debug_message/1
        popz.v
; show scr_inner()
        call.i scr_inner/0
        call.i show_debug_message/1
        popz.v
; show method_call(scr_inner)
        push.i @scr_inner
        conv.i.v
        call.i method_call/1
        call.i show_debug_message/1
        popz.v
; show debug_get_callstack(1)
        push.d 1.0
        conv.d.v
        call.i debug_get_callstack/1
        call.i show_debug_message/1
        popz.v
; show debug_get_callstack(0)
        push.d 0.0
        conv.d.v
        call.i debug_get_callstack/1
        call.i show_debug_message/1
        popz.v
; show array_length(debug_get_callstack())
        call.i debug_get_callstack/0
        call.i array_length/1
        call.i show_debug_message/1
        popz.v
; an error's report ends with the failing unit, its line and the source text of the line the code is at
; tryreport "text" - 1
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "text"
        conv.s.v
        push.d 1.0
        conv.d.v
        sub.v.v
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
        push.v stack.longMessage
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_0:
; tryreport scr_fails()
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_fails/0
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
        push.v stack.longMessage
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_1:
; tryreport real("text")
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "text"
        conv.s.v
        call.i real/1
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
        push.v stack.longMessage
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
