; Generated from methods.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; method of undefined and a function index: one cached object per index
; let m1 = method(undefined, scr_pair)
        push.i @scr_pair
        conv.i.v
        call.i scr_undef/0
        call.i method/2
        pop.v.v local.m1
; let m2 = method(undefined, scr_pair)
        push.i @scr_pair
        conv.i.v
        call.i scr_undef/0
        call.i method/2
        pop.v.v local.m2
; show [m1 == m2, is_method(m1), method_get_self(m1), method_call(m1, [3, 4])]
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pushloc.v m1
        call.i method_call/2
        pushloc.v m1
        call.i method_get_self/1
        pushloc.v m1
        call.i is_method/1
        pushloc.v m1
        pushloc.v m2
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show method_get_index(m1)
        pushloc.v m1
        call.i method_get_index/1
        call.i show_debug_message/1
        popz.v
; show asset_get_index(method_get_index(m1))
        pushloc.v m1
        call.i method_get_index/1
        call.i asset_get_index/1
        call.i show_debug_message/1
        popz.v
; show m1
        pushloc.v m1
        call.i show_debug_message/1
        popz.v
; with a struct as context: a new object each time, bound to the struct
; let s = struct()
        call.i @@NewObject@@/0
        pop.v.v local.s
; let b1 = method(s, scr_pair)
        push.i @scr_pair
        conv.i.v
        pushloc.v s
        call.i method/2
        pop.v.v local.b1
; let b2 = method(s, scr_pair)
        push.i @scr_pair
        conv.i.v
        pushloc.v s
        call.i method/2
        pop.v.v local.b2
; show [b1 == b2, method_get_self(b1) == s, b1 == m1]
        pushloc.v b1
        pushloc.v m1
        set.v.v eq
        conv.b.v
        pushloc.v b1
        call.i method_get_self/1
        pushloc.v s
        set.v.v eq
        conv.b.v
        pushloc.v b1
        pushloc.v b2
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a method given as the function: rebound to the new context
; let rb = method(s, m1)
        pushloc.v m1
        pushloc.v s
        call.i method/2
        pop.v.v local.rb
; show [method_get_self(rb) == s, method_get_index(rb)]
        pushloc.v rb
        call.i method_get_index/1
        pushloc.v rb
        call.i method_get_self/1
        pushloc.v s
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; an instance id as context binds that instance; -16 binds nothing
; let bi = method(100000, scr_pair)
        push.i @scr_pair
        conv.i.v
        push.d 100000.0
        conv.d.v
        call.i method/2
        pop.v.v local.bi
; show method_get_self(bi)
        pushloc.v bi
        call.i method_get_self/1
        call.i show_debug_message/1
        popz.v
; show method_get_self(method(-16, scr_pair))
        push.i @scr_pair
        conv.i.v
        push.d -16.0
        conv.d.v
        call.i method/2
        call.i method_get_self/1
        call.i show_debug_message/1
        popz.v
; try method(100099, scr_pair)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.i @scr_pair
        conv.i.v
        push.d 100099.0
        conv.d.v
        call.i method/2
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
; show [method(undefined, -1), method(undefined, 5.5) == method(undefined, 5)]
        push.d 5.5
        conv.d.v
        call.i scr_undef/0
        call.i method/2
        push.d 5.0
        conv.d.v
        call.i scr_undef/0
        call.i method/2
        set.v.v eq
        conv.b.v
        push.d -1.0
        conv.d.v
        call.i scr_undef/0
        call.i method/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try method(s, "not a function")
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "not a function"
        conv.s.v
        pushloc.v s
        call.i method/2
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
; a built-in named by its index: a built-in function object; as the function of method it stays itself
; let mb = method(undefined, asset_get_index("round"))
        push.s "round"
        conv.s.v
        call.i asset_get_index/1
        call.i scr_undef/0
        call.i method/2
        pop.v.v local.mb
; show [method_call(mb, [2.5]), method_call(mb, [3.5]), method(s, mb) == mb]
        pushloc.v mb
        pushloc.v s
        call.i method/2
        pushloc.v mb
        set.v.v eq
        conv.b.v
        push.d 3.5
        conv.d.v
        call.i @@NewVXLArray@@/1
        pushloc.v mb
        call.i method_call/2
        push.d 2.5
        conv.d.v
        call.i @@NewVXLArray@@/1
        pushloc.v mb
        call.i method_call/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show method_get_index(mb)
        pushloc.v mb
        call.i method_get_index/1
        call.i show_debug_message/1
        popz.v
; show [method_get_index(5), method_get_self(5)]
        push.d 5.0
        conv.d.v
        call.i method_get_self/1
        push.d 5.0
        conv.d.v
        call.i method_get_index/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; method_call: offset, negative offset and count, no array
; show method_call(scr_args, [1, 2, 3], 1)
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        push.i @scr_args
        conv.i.v
        call.i method_call/3
        call.i show_debug_message/1
        popz.v
; show method_call(scr_args, [1, 2, 3], -1, -2)
        push.d -2.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        push.i @scr_args
        conv.i.v
        call.i method_call/4
        call.i show_debug_message/1
        popz.v
; show method_call(scr_args, [1, 2, 3], 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        push.i @scr_args
        conv.i.v
        call.i method_call/4
        call.i show_debug_message/1
        popz.v
; show method_call(scr_args, [1, 2, 3], 5)
        push.d 5.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/3
        push.i @scr_args
        conv.i.v
        call.i method_call/3
        call.i show_debug_message/1
        popz.v
; show method_call(scr_args)
        push.i @scr_args
        conv.i.v
        call.i method_call/1
        call.i show_debug_message/1
        popz.v
; try method_call()
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i method_call/0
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
; try method_call(scr_args, 5)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        push.i @scr_args
        conv.i.v
        call.i method_call/2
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
; try method_call("not a method", [1])
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        push.s "not a method"
        conv.s.v
        call.i method_call/2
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
; the arguments are copies: a callee that empties the array still sees them
; let glob_victim = ["x", "y", "z"]
        push.s "z"
        conv.s.v
        push.s "y"
        conv.s.v
        push.s "x"
        conv.s.v
        call.i @@NewVXLArray@@/3
        pop.v.v global.victim
; show method_call(scr_empty_then_args, glob_victim)
        push.v global.victim
        push.i @scr_empty_then_args
        conv.i.v
        call.i method_call/2
        call.i show_debug_message/1
        popz.v
; show glob_victim
        push.v global.victim
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
