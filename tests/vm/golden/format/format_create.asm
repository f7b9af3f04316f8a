; Generated from format.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; numbered placeholders: index order, repeated, missing, doubled braces, lone braces
; show string("{1} and {0}", "a", "b")
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        push.s "{1} and {0}"
        conv.s.v
        call.i string/3
        call.i show_debug_message/1
        popz.v
; show [string("{0}{0}", 7), string("a{", 1), string("}}{{", 1), string("{{0}}", 1), string("{5} {0}", "x", "y")]
        push.s "y"
        conv.s.v
        push.s "x"
        conv.s.v
        push.s "{5} {0}"
        conv.s.v
        call.i string/3
        push.d 1.0
        conv.d.v
        push.s "{{0}}"
        conv.s.v
        call.i string/2
        push.d 1.0
        conv.d.v
        push.s "}}{{"
        conv.s.v
        call.i string/2
        push.d 1.0
        conv.d.v
        push.s "a{"
        conv.s.v
        call.i string/2
        push.d 7.0
        conv.d.v
        push.s "{0}{0}"
        conv.s.v
        call.i string/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string("{10}{1}", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "ten"), string("{0}", [1, "a"]), string("{0}", 2.5), string("é{0}é", "ü")]
        push.s "ü"
        conv.s.v
        push.s "é{0}é"
        conv.s.v
        call.i string/2
        push.d 2.5
        conv.d.v
        push.s "{0}"
        conv.s.v
        call.i string/2
        push.s "a"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.s "{0}"
        conv.s.v
        call.i string/2
        push.s "ten"
        conv.s.v
        push.d 9.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 7.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "{10}{1}"
        conv.s.v
        call.i string/12
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; string_ext: values from an array; no values leaves the format as written
; show [string_ext("{{x}}", []), string_ext("{{x}}", [0]), string_ext("{1}-{0}", ["a", "b"])]
        push.s "b"
        conv.s.v
        push.s "a"
        conv.s.v
        call.i @@NewVXLArray@@/2
        push.s "{1}-{0}"
        conv.s.v
        call.i string_ext/2
        push.d 0.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        push.s "{{x}}"
        conv.s.v
        call.i string_ext/2
        call.i @@NewVXLArray@@/0
        push.s "{{x}}"
        conv.s.v
        call.i string_ext/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try string_ext(5, [1])
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        push.d 5.0
        conv.d.v
        call.i string_ext/2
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
; try string_ext("{0}", 5)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        push.s "{0}"
        conv.s.v
        call.i string_ext/2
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
; string_format: width = total + decimals (+1 for the point), never cut; negative counts act as 0
; show [string_format(3.14159, 4, 2), string_format(12, 3, 0), string_format(-7.5, 1, 1), string_format(5, 0, 0), string_format(8, -3, -1)]
        push.d -1.0
        conv.d.v
        push.d -3.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i string_format/3
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 5.0
        conv.d.v
        call.i string_format/3
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -7.5
        conv.d.v
        call.i string_format/3
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 12.0
        conv.d.v
        call.i string_format/3
        push.d 2.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 3.14159
        conv.d.v
        call.i string_format/3
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [string_format("abc", 10, 2), string_format(0.125, 1, 2), string_format(-0.001, 0, 2), string_format(2.5, 0, 0)]
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.5
        conv.d.v
        call.i string_format/3
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -0.001
        conv.d.v
        call.i string_format/3
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.125
        conv.d.v
        call.i string_format/3
        push.d 2.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.s "abc"
        conv.s.v
        call.i string_format/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show string_length(string_format(1e308, 0, 0))
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1e+308
        conv.d.v
        call.i string_format/3
        call.i string_length/1
        call.i show_debug_message/1
        popz.v
; show string_length(string_format(1, 100, 50))
        push.d 50.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i string_format/3
        call.i string_length/1
        call.i show_debug_message/1
        popz.v
; try string_format(1, 2000000000, 2000000000)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2000000000.0
        conv.d.v
        push.d 2000000000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i string_format/3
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
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
