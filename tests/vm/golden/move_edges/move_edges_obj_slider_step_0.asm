; Generated from move_edges.gold: each statement is the comment above its code.
; show ["slider", self.x, self.speed]
        push.v self.speed
        push.v self.x
        push.s "slider"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
