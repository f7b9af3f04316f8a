; Generated from requests.gold: each statement is the comment above its code.
; show ["r room start", glob_rs]
        push.v global.rs
        push.s "r room start"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; if glob_rs == 0
        push.v global.rs
        push.d 0.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; let glob_rs = 1
        push.d 1.0
        conv.d.v
        pop.v.v global.rs
; do room_restart()
        call.i room_restart/0
        popz.v
if_end_0:
