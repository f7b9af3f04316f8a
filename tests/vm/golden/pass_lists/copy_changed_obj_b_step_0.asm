; Generated from copy_changed.gold: each statement is the comment above its code.
; show ["b step", glob_f, self.id == glob_c]
        push.v self.id
        push.v global.c
        set.v.v eq
        conv.b.v
        push.v global.f
        push.s "b step"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
