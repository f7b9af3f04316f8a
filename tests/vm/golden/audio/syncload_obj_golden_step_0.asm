; Generated from syncload.gold: each statement is the comment above its code.
; if glob_phase == 1
        push.v global.phase
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; if audio_group_load(1)
        push.d 1.0
        conv.d.v
        call.i audio_group_load/1
        conv.v.b
        bf if_end_1
; let glob_phase = 2
        push.d 2.0
        conv.d.v
        pop.v.v global.phase
if_end_1:
if_end_0:
