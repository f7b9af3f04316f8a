; Generated from creation_order.gold: each statement is the comment above its code.
; show ["a create", self.tag]
        push.v self.tag
        push.s "a create"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; if self.tag == "one"
        push.v self.tag
        push.s "one"
        conv.s.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do instance_destroy()
        call.i instance_destroy/0
        popz.v
if_end_0:
