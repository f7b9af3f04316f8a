; Generated from keyevents.gold: each statement is the comment above its code.
; show ["release none", glob_f]
        push.v global.f
        push.s "release none"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
