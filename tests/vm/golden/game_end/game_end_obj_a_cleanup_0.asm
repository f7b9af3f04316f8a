; Generated from game_end.gold: each statement is the comment above its code.
; show ["a cleanup", self.x]
        push.v self.x
        push.s "a cleanup"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; if self.x == 4
        push.v self.x
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show "vm-golden end"
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
if_end_0:
