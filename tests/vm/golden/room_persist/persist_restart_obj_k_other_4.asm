; Generated from persist_restart.gold: each statement is the comment above its code.
; show ["k room start", self.x]
        push.v self.x
        push.s "k room start"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
