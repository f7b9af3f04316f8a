; Generated from reconfigure.gold: each statement is the comment above its code.
; show ["step", glob_f]
        push.v global.f
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do time_source_start(glob_s)
        push.v global.s
        call.i time_source_start/1
        popz.v
if_end_0:
; if glob_f == 8
        push.v global.f
        push.d 8.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_1:
