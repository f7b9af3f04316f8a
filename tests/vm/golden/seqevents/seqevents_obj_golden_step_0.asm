; Generated from seqevents.gold: each statement is the comment above its code.
; if glob_f == 0
        push.v global.f
        push.d 0.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show "instance step"
        push.s "instance step"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; backward from 32 by 25: 30, 20 and 10, the later first
; do layer_sequence_headpos(glob_A, 32)
        push.d 32.0
        conv.d.v
        push.v global.A
        call.i layer_sequence_headpos/2
        popz.v
; do layer_sequence_headdir(glob_A, -1)
        push.d -1.0
        conv.d.v
        push.v global.A
        call.i layer_sequence_headdir/2
        popz.v
; do layer_sequence_speedscale(glob_A, 25)
        push.d 25.0
        conv.d.v
        push.v global.A
        call.i layer_sequence_speedscale/2
        popz.v
if_end_0:
; if glob_f == 1
        push.v global.f
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; forward from 57 by 5 wraps to 2: 58 and 59 before 1
; do layer_sequence_headpos(glob_A, 57)
        push.d 57.0
        conv.d.v
        push.v global.A
        call.i layer_sequence_headpos/2
        popz.v
; do layer_sequence_headdir(glob_A, 1)
        push.d 1.0
        conv.d.v
        push.v global.A
        call.i layer_sequence_headdir/2
        popz.v
; do layer_sequence_speedscale(glob_A, 5)
        push.d 5.0
        conv.d.v
        push.v global.A
        call.i layer_sequence_speedscale/2
        popz.v
if_end_1:
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; 38 to 43 crosses both moments; seq_spawn's first update makes obj_late, then crosses "hello" at 0,
; which obj_late (made by that step) receives
; do layer_sequence_headpos(glob_A, 38)
        push.d 38.0
        conv.d.v
        push.v global.A
        call.i layer_sequence_headpos/2
        popz.v
; let glob_C = layer_sequence_create("seqs", 0, 0, "seq_spawn")
        push.s "seq_spawn"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "seqs"
        conv.s.v
        call.i layer_sequence_create/4
        pop.v.v global.C
if_end_2:
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; the paused instance's destroy and clean-up methods run
; do layer_sequence_destroy(glob_B)
        push.v global.B
        call.i layer_sequence_destroy/1
        popz.v
; next step C finishes (30 -> 31 in a 30-frame sequence played once) while A crosses m10: the
; finished instance's broadcast method is skipped
; do layer_sequence_headpos(glob_C, 30)
        push.d 30.0
        conv.d.v
        push.v global.C
        call.i layer_sequence_headpos/2
        popz.v
; do layer_sequence_headpos(glob_A, 8)
        push.d 8.0
        conv.d.v
        push.v global.A
        call.i layer_sequence_headpos/2
        popz.v
if_end_3:
; if glob_f == 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; show ["event_data after the deliveries", bltn_event_data, "C finished", layer_sequence_is_finished(glob_C)]
        push.v global.C
        call.i layer_sequence_is_finished/1
        push.s "C finished"
        conv.s.v
        pushbltn.v event_data
        push.s "event_data after the deliveries"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_4:
