; Generated from collisions.gold: each statement is the comment above its code.
; show ["victim", instance_exists(self.id), instance_exists(other.id)]
        push.v other.id
        call.i instance_exists/1
        push.v self.id
        call.i instance_exists/1
        push.s "victim"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
