; Generated from lifecycle.gold: each statement is the comment above its code.
; show ["a create", self.x]
        push.v self.x
        push.s "a create"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; if glob_selfkill
        push.v global.selfkill
        conv.v.b
        bf if_end_0
; do instance_destroy()
        call.i instance_destroy/0
        popz.v
; show ["after self destroy in create", instance_exists(self.id)]
        push.v self.id
        call.i instance_exists/1
        push.s "after self destroy in create"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
if_end_0:
