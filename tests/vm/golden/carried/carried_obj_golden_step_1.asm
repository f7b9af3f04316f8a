; Generated from carried.gold: each statement is the comment above its code.
; let glob_frames = glob_frames + 1
        push.v global.frames
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frames
; show ["begin step", glob_frames, bltn_room]
        pushbltn.v room
        push.v global.frames
        push.s "begin step"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; if glob_frames == 2
        push.v global.frames
        push.d 2.0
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
; if glob_frames == 5
        push.v global.frames
        push.d 5.0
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
