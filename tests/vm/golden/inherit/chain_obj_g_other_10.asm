; Generated from chain.gold: each statement is the comment above its code.
; show ["g user 0", object_get_name(bltn_event_object), object_get_name(self.object_index)]
        push.v self.object_index
        call.i object_get_name/1
        pushbltn.v event_object
        call.i object_get_name/1
        push.s "g user 0"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do event_inherited()
        call.i event_inherited/0
        popz.v
