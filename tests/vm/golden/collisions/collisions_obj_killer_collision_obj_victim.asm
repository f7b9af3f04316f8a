; Generated from collisions.gold: each statement is the comment above its code.
; show ["killer", instance_exists(other.id)]
        push.v other.id
        call.i instance_exists/1
        push.s "killer"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do instance_destroy(other.id)
        push.v other.id
        call.i instance_destroy/1
        popz.v
