; Generated from seqprops_instance.gold: each statement is the comment above its code.
; let glob_frames = glob_frames + 1
        push.v global.frames
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frames
; if glob_frames == 2
        push.v global.frames
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; let i = glob_inst
        push.v global.inst
        pop.v.v local.i
; show [i.headPosition, array_length(i.activeTracks)]
        pushloc.v i
        pushi.e -9
        push.v stack.activeTracks
        call.i array_length/1
        pushloc.v i
        pushi.e -9
        push.v stack.headPosition
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try i.activeTracks[2]
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v i
        pushi.e -9
        push.d 2.0
        conv.d.v
        conv.v.i
        push.v stack.activeTracks[]
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_1
try_catch_1:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_1:
; try set i.activeTracks = []
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i @@NewVXLArray@@/0
        pushloc.v i
        pushi.e -9
        pop.v.v stack.activeTracks
        push.s "ok"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_2
try_catch_2:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_2:
; a sequence object or the number of a live sequence replaces the sequence
; let s2 = sequence_create()
        call.i sequence_create/0
        pop.v.v local.s2
; set i.sequence = s2
        pushloc.v s2
        pushloc.v i
        pushi.e -9
        pop.v.v stack.sequence
; show [i.sequence == s2, i.sequence == sequence_get(0)]
        pushloc.v i
        pushi.e -9
        push.v stack.sequence
        push.d 0.0
        conv.d.v
        call.i sequence_get/1
        set.v.v eq
        conv.b.v
        pushloc.v i
        pushi.e -9
        push.v stack.sequence
        pushloc.v s2
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set i.sequence = 0
        push.d 0.0
        conv.d.v
        pushloc.v i
        pushi.e -9
        pop.v.v stack.sequence
; show [i.sequence == s2, i.sequence == sequence_get(0)]
        pushloc.v i
        pushi.e -9
        push.v stack.sequence
        push.d 0.0
        conv.d.v
        call.i sequence_get/1
        set.v.v eq
        conv.b.v
        pushloc.v i
        pushi.e -9
        push.v stack.sequence
        pushloc.v s2
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a destroyed sequence names no sequence, though its slot already holds another one
; let gone = sequence_create()
        call.i sequence_create/0
        pop.v.v local.gone
; do sequence_destroy(gone)
        pushloc.v gone
        call.i sequence_destroy/1
        popz.v
; let s3 = sequence_create()
        call.i sequence_create/0
        pop.v.v local.s3
; set i.sequence = gone
        pushloc.v gone
        pushloc.v i
        pushi.e -9
        pop.v.v stack.sequence
; show [i.sequence == s3, i.sequence == sequence_get(0)]
        pushloc.v i
        pushi.e -9
        push.v stack.sequence
        push.d 0.0
        conv.d.v
        call.i sequence_get/1
        set.v.v eq
        conv.b.v
        pushloc.v i
        pushi.e -9
        push.v stack.sequence
        pushloc.v s3
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_0:
