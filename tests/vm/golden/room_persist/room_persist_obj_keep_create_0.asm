; Generated from room_persist.gold: each statement is the comment above its code.
; show ["keep create", self.x]
        push.v self.x
        push.s "keep create"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
