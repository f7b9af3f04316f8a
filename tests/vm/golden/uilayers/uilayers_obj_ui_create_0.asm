; Generated from uilayers.gold: each statement is the comment above its code.
; show ["create", variable_instance_get(self.id, "pre"), variable_instance_get(self.id, "tag"), layer_get_name(self.layer)]
        push.v self.layer
        call.i layer_get_name/1
        push.s "tag"
        conv.s.v
        push.v self.id
        call.i variable_instance_get/2
        push.s "pre"
        conv.s.v
        push.v self.id
        call.i variable_instance_get/2
        push.s "create"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
