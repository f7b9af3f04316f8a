; Generated from collisions.gold: each statement is the comment above its code.
; show ["a meets b", self.tag, other.tag]
        push.v other.tag
        push.v self.tag
        push.s "a meets b"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
