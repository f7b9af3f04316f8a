; Generated from seqevents.gold: each statement is the comment above its code.
; if glob_f == 0
        push.v global.f
        push.d 0.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show "instance end step"
        push.s "instance end step"
        conv.s.v
        call.i show_debug_message/1
        popz.v
if_end_0:
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; show ["frame", glob_f]
        push.v global.f
        push.s "frame"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
