; Generated from keyevents.gold: each statement is the comment above its code.
; show ["keyboard any", glob_f]
        push.v global.f
        push.s "keyboard any"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
