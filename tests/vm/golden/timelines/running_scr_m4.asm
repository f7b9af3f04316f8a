; Generated from running.gold: each statement is the comment above its code.
; show ["m4", self.who, glob_f]
        push.v global.f
        push.v self.who
        push.s "m4"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
