; Generated from events.gold: each statement is the comment above its code.
; show ["user 5", bltn_argument_count, bltn_argument0]
        pushbltn.v argument0
        pushbltn.v argument_count
        push.s "user 5"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
