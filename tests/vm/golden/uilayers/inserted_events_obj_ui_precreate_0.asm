; Generated from inserted_events.gold: each statement is the comment above its code.
; show ["pre-create", instance_exists(self.id), variable_instance_get(self.id, "tag")]
        push.s "tag"
        conv.s.v
        push.v self.id
        call.i variable_instance_get/2
        push.v self.id
        call.i instance_exists/1
        push.s "pre-create"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
