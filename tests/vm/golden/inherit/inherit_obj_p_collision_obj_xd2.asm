; Generated from inherit.gold: each statement is the comment above its code.
; obj_p's own event for obj_xd2 takes the place of the one with its parent
; show ["p event with xd2", object_get_name(self.object_index), object_get_name(other.object_index)]
        push.v other.object_index
        call.i object_get_name/1
        push.v self.object_index
        call.i object_get_name/1
        push.s "p event with xd2"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
