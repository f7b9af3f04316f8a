; Generated from events.gold: each statement is the comment above its code.
; show "obj_base user 15"
        push.s "obj_base user 15"
        conv.s.v
        call.i show_debug_message/1
        popz.v
