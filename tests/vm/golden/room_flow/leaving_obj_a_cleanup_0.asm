; Generated from leaving.gold: each statement is the comment above its code.
; show ["a cleanup", self.tag]
        push.v self.tag
        push.s "a cleanup"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
