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
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
