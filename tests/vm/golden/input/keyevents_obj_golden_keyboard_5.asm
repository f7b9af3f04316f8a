; Generated from keyevents.gold: each statement is the comment above its code.
; show ["code 5 never has its own event"]
        push.s "code 5 never has its own event"
        conv.s.v
        call.i @@NewVXLArray@@/1
        call.i show_debug_message/1
        popz.v
