; Generated from game_end.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show "game_end"
        push.s "game_end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; do game_end()
        call.i game_end/0
        popz.v
; show "the step goes on after game_end"
        push.s "the step goes on after game_end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
if_end_0:
