; Generated from move_edges.gold: each statement is the comment above its code.
; show ["faller", self.x, self.y, self.speed, self.direction]
        push.v self.direction
        push.v self.speed
        push.v self.y
        push.v self.x
        push.s "faller"
        conv.s.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
