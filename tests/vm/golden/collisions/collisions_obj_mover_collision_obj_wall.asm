; Generated from collisions.gold: each statement is the comment above its code.
; show ["mover meets wall", self.x, other.x]
        push.v other.x
        push.v self.x
        push.s "mover meets wall"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
