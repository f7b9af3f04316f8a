; Generated from timelines.gold: each statement is the comment above its code.
; show ["script moment 10 again", glob_f]
        push.v global.f
        push.s "script moment 10 again"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
