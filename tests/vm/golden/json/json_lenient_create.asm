; Generated from json_lenient.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; with the game's lenient JSON option, text after the value is ignored
; show json_parse("{} x")
        push.s "{} x"
        conv.s.v
        call.i json_parse/1
        call.i show_debug_message/1
        popz.v
; show json_parse("[1, 2] and more")
        push.s "[1, 2] and more"
        conv.s.v
        call.i json_parse/1
        call.i show_debug_message/1
        popz.v
; text that does not parse still fails
; try json_parse("[1,")
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "[1,"
        conv.s.v
        call.i json_parse/1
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
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
