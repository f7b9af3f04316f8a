; Generated from creation_order.gold: each statement is the comment above its code.
; show ["a room start", self.tag]
        push.v self.tag
        push.s "a room start"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; if self.tag == "three"
        push.v self.tag
        push.s "three"
        conv.s.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_0:
