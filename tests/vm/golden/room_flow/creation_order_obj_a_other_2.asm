; Generated from creation_order.gold: each statement is the comment above its code.
; show ["a game start", self.tag]
        push.v self.tag
        push.s "a game start"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
