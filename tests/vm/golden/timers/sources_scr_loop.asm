; Generated from sources.gold: each statement is the comment above its code.
; show ["loop", glob_f]
        push.v global.f
        push.s "loop"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; if glob_f >= 5
        push.v global.f
        push.d 5.0
        conv.d.v
        set.v.v ge
        conv.b.v
        conv.v.b
        bf if_end_0
; do call_cancel(glob_cl)
        push.v global.cl
        call.i call_cancel/1
        popz.v
if_end_0:
        push.s "no result"
        conv.s.v
        ret.v
