; Generated from inherit.gold: each statement is the comment above its code.
; the event with obj_x answers a child of obj_x too; other is the child; with other visits it once
; show ["p event with x", object_get_name(self.object_index), object_get_name(other.object_index), bltn_event_object == glob_P]
        pushbltn.v event_object
        push.v global.P
        set.v.v eq
        conv.b.v
        push.v other.object_index
        call.i object_get_name/1
        push.v self.object_index
        call.i object_get_name/1
        push.s "p event with x"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; with -2
        push.d -2.0
        conv.d.v
        conv.v.i
        pushenv with_end_0
with_body_0:
; show ["with other", object_get_name(self.object_index)]
        push.v self.object_index
        call.i object_get_name/1
        push.s "with other"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
with_end_0:
        popenv with_body_0
