; Generated from constructors.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; a chain of constructors: ctor_b inherits from ctor_a, ctor_c from ctor_b
; let a = new(ctor_a, 3)
        push.d 3.0
        conv.d.v
        push.i @ctor_a
        conv.i.v
        call.i @@NewVXLObject@@/2
        pop.v.v local.a
; let b = new(ctor_b, 4)
        push.d 4.0
        conv.d.v
        push.i @ctor_b
        conv.i.v
        call.i @@NewVXLObject@@/2
        pop.v.v local.b
; let c = new(ctor_c)
        push.i @ctor_c
        conv.i.v
        call.i @@NewVXLObject@@/1
        pop.v.v local.c
; show [a, b, c]
        pushloc.v c
        pushloc.v b
        pushloc.v a
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; each struct's prototype is its constructor's static struct, linked to the parent's
; show [static_get(b) == static_get(ctor_b), static_get(static_get(b)) == static_get(ctor_a), static_get(static_get(static_get(c))) == static_get(ctor_a)]
        pushloc.v c
        call.i static_get/1
        call.i static_get/1
        call.i static_get/1
        push.i @ctor_a
        conv.i.v
        call.i static_get/1
        set.v.v eq
        conv.b.v
        pushloc.v b
        call.i static_get/1
        call.i static_get/1
        push.i @ctor_a
        conv.i.v
        call.i static_get/1
        set.v.v eq
        conv.b.v
        pushloc.v b
        call.i static_get/1
        push.i @ctor_b
        conv.i.v
        call.i static_get/1
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [instanceof(b), instanceof(static_get(b)), instanceof(static_get(static_get(b))), instanceof(static_get(static_get(c)))]
        pushloc.v c
        call.i static_get/1
        call.i static_get/1
        call.i instanceof/1
        pushloc.v b
        call.i static_get/1
        call.i static_get/1
        call.i instanceof/1
        pushloc.v b
        call.i static_get/1
        call.i instanceof/1
        pushloc.v b
        call.i instanceof/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [is_instanceof(b, ctor_a), is_instanceof(b, ctor_b), is_instanceof(c, ctor_a), is_instanceof(c, ctor_b), is_instanceof(a, ctor_b), is_instanceof(b, ctor_c)]
        push.i @ctor_c
        conv.i.v
        pushloc.v b
        call.i is_instanceof/2
        push.i @ctor_b
        conv.i.v
        pushloc.v a
        call.i is_instanceof/2
        push.i @ctor_b
        conv.i.v
        pushloc.v c
        call.i is_instanceof/2
        push.i @ctor_a
        conv.i.v
        pushloc.v c
        call.i is_instanceof/2
        push.i @ctor_b
        conv.i.v
        pushloc.v b
        call.i is_instanceof/2
        push.i @ctor_a
        conv.i.v
        pushloc.v b
        call.i is_instanceof/2
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; a second construction finds the same links
; let b2 = new(ctor_b, 5)
        push.d 5.0
        conv.d.v
        push.i @ctor_b
        conv.i.v
        call.i @@NewVXLObject@@/2
        pop.v.v local.b2
; show [static_get(b2) == static_get(b), is_instanceof(b2, ctor_a)]
        push.i @ctor_a
        conv.i.v
        pushloc.v b2
        call.i is_instanceof/2
        pushloc.v b2
        call.i static_get/1
        pushloc.v b
        call.i static_get/1
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
