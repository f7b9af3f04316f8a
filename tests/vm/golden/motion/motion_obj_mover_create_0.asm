; Generated from motion.gold: each statement is the comment above its code.
; show ["mover create", self.x, self.y]
        push.v self.y
        push.v self.x
        push.s "mover create"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let self.tag = "copied"
        push.s "copied"
        conv.s.v
        pop.v.v self.tag
; if glob_copy == 1
        push.v global.copy
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; let glob_copy = 2
        push.d 2.0
        conv.d.v
        pop.v.v global.copy
; let c = instance_copy(True)
        push.b true
        conv.b.v
        call.i instance_copy/1
        pop.v.v local.c
; show ["copy made", c.x, c.tag]
        pushloc.v c
        pushi.e -9
        push.v stack.tag
        pushloc.v c
        pushi.e -9
        push.v stack.x
        push.s "copy made"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
if_end_0:
