; Generated from room_persist.gold: each statement is the comment above its code.
; show ["wanderer create", self.x]
        push.v self.x
        push.s "wanderer create"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
