; Generated from sources.gold: each statement is the comment above its code.
; show ["tick", tag, glob_f]
        push.v global.f
        push.v arguments.argument0
        push.s "tick"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
