; Generated from spritemoments.gold: each statement is the comment above its code.
; show ["m2", self.name]
        push.v self.name
        push.s "m2"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
