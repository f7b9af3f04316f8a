; Generated from chain.gold: each statement is the comment above its code.
; show ["p user 1", object_get_name(bltn_event_object), object_get_name(self.object_index)]
        push.v self.object_index
        call.i object_get_name/1
        pushbltn.v event_object
        call.i object_get_name/1
        push.s "p user 1"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do event_inherited()
        call.i event_inherited/0
        popz.v
; show ["p user 1 after", object_get_name(bltn_event_object)]
        pushbltn.v event_object
        call.i object_get_name/1
        push.s "p user 1 after"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
