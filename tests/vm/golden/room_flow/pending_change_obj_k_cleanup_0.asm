; Generated from pending_change.gold: each statement is the comment above its code.
; show ["k cleanup", variable_instance_get(self.id, "tag")]
        push.s "tag"
        conv.s.v
        push.v self.id
        call.i variable_instance_get/2
        push.s "k cleanup"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
