; Generated from inserted_events.gold: each statement is the comment above its code.
; show ["create", variable_instance_get(self.id, "tag")]
        push.s "tag"
        conv.s.v
        push.v self.id
        call.i variable_instance_get/2
        push.s "create"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do instance_destroy()
        call.i instance_destroy/0
        popz.v
