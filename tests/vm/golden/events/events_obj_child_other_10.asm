; Generated from events.gold: each statement is the comment above its code.
; show "obj_child user 0"
        push.s "obj_child user 0"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; do event_inherited()
        call.i event_inherited/0
        popz.v
