; Generated from parked_scripts.gold: each statement is the comment above its code.
; let glob_frame = glob_frame + 1
        push.v global.frame
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frame
; if glob_frame == 1
        push.v global.frame
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_0:
; if glob_frame == 3
        push.v global.frame
        push.d 3.0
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
