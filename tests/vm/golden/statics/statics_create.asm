; Generated from statics.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; static variables of constructors, read through the structs they made wherever those were made:
; a member the struct lacks is read from its constructor's static struct and on from the parent
; constructor's; a write makes the struct's own member and leaves the static as it was
; let a1 = scr_make_a(1)
        push.d 1.0
        conv.d.v
        call.i scr_make_a/1
        pop.v.v local.a1
; let a2 = new(ctor_a, 2)
        push.d 2.0
        conv.d.v
        push.i @ctor_a
        conv.i.v
        call.i @@NewVXLObject@@/2
        pop.v.v local.a2
; (list elements are evaluated last first)
; show [a1.made, a2.made, a1.count, a2.count, static_get(ctor_a).count]
        push.i @ctor_a
        conv.i.v
        call.i static_get/1
        pushi.e -9
        push.v stack.count
        pushloc.v a2
        pushi.e -9
        push.v stack.count
        pushloc.v a1
        pushi.e -9
        push.v stack.count
        pushloc.v a2
        pushi.e -9
        push.v stack.made
        pushloc.v a1
        pushi.e -9
        push.v stack.made
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let b = scr_make_b(3)
        push.d 3.0
        conv.d.v
        call.i scr_make_b/1
        pop.v.v local.b
; show ["b", b.w, b.count, b.label, b.seen, static_get(ctor_b).label]
        push.i @ctor_b
        conv.i.v
        call.i static_get/1
        pushi.e -9
        push.v stack.label
        pushloc.v b
        pushi.e -9
        push.v stack.seen
        pushloc.v b
        pushi.e -9
        push.v stack.label
        pushloc.v b
        pushi.e -9
        push.v stack.count
        pushloc.v b
        pushi.e -9
        push.v stack.w
        push.s "b"
        conv.s.v
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show scr_read(b)
        pushloc.v b
        call.i scr_read/1
        call.i show_debug_message/1
        popz.v
; try b.made
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v b
        pushi.e -9
        push.v stack.made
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
; try scr_read(a1)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v a1
        call.i scr_read/1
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
; a member written on a struct is its own; the static stays
; set a1.count = 50
        push.d 50.0
        conv.d.v
        pushloc.v a1
        pushi.e -9
        pop.v.v stack.count
; show [a1.count, a2.count, static_get(ctor_a).count, b.count]
        pushloc.v b
        pushi.e -9
        push.v stack.count
        push.i @ctor_a
        conv.i.v
        call.i static_get/1
        pushi.e -9
        push.v stack.count
        pushloc.v a2
        pushi.e -9
        push.v stack.count
        pushloc.v a1
        pushi.e -9
        push.v stack.count
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a second run of a script finds its static as the first left it
; let c1 = scr_count()
        call.i scr_count/0
        pop.v.v local.c1
; let c2 = scr_count()
        call.i scr_count/0
        pop.v.v local.c2
; show [c1, c2, static_get(scr_count).calls]
        push.i @scr_count
        conv.i.v
        call.i static_get/1
        pushi.e -9
        push.v stack.calls
        pushloc.v c2
        pushloc.v c1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
