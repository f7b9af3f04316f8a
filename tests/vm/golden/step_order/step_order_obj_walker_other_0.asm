; Generated from step_order.gold: each statement is the comment above its code.
; show ["outside", glob_f, self.x]
        push.v self.x
        push.v global.f
        push.s "outside"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
