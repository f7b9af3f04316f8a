; Generated from kept_save.gold: each statement is the comment above its code.
; show ["keep room start", self.x]
        push.v self.x
        push.s "keep room start"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
