; Generated from gc_incremental.gold: each statement is the comment above its code.
; let glob_frames = glob_frames + 1
        push.v global.frames
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frames
; set glob_keep.x = struct("v", glob_frames)
        push.v global.frames
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/2
        push.v global.keep
        pushi.e -9
        pop.v.v stack.x
; if glob_frames < 13
        push.v global.frames
        push.d 13.0
        conv.d.v
        set.v.v lt
        conv.b.v
        conv.v.b
        bf if_end_0
; let c = glob_frames - 1
        push.v global.frames
        push.d 1.0
        conv.d.v
        sub.v.v
        pop.v.v local.c
; do variable_struct_set(glob_keep, "m" + string(c), array_get(glob_tails, c).ref)
        pushloc.v c
        push.v global.tails
        call.i array_get/2
        pushi.e -9
        push.v stack.ref
        push.s "m"
        conv.s.v
        pushloc.v c
        call.i string/1
        add.v.v
        push.v global.keep
        call.i variable_struct_set/3
        popz.v
; set array_get(glob_heads, c).next = undefined
        call.i scr_undef/0
        pushloc.v c
        push.v global.heads
        call.i array_get/2
        pushi.e -9
        pop.v.v stack.next
if_end_0:
; let dead = 0
        push.d 0.0
        conv.d.v
        pop.v.v local.dead
; for c 12
        push.d 0.0
        conv.d.v
        pop.v.v local.c
for_top_1:
        pushloc.v c
        push.d 12.0
        conv.d.v
        set.v.v lt
        bf for_end_1
; if weak_ref_alive(array_get(glob_mids, c)) == False
        pushloc.v c
        push.v global.mids
        call.i array_get/2
        call.i weak_ref_alive/1
        push.b false
        conv.b.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; let dead = dead + 1
        pushloc.v dead
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.dead
if_end_2:
        pushloc.v c
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.c
        b for_top_1
for_end_1:
; once the cut chains are gone a collection has finished: the moved tails must have lived on
; if (dead == 12) + (glob_frames == 1500)
        pushloc.v dead
        push.d 12.0
        conv.d.v
        set.v.v eq
        conv.b.v
        push.v global.frames
        push.d 1500.0
        conv.d.v
        set.v.v eq
        conv.b.v
        add.v.v
        conv.v.b
        bf if_end_3
; let alive = 0
        push.d 0.0
        conv.d.v
        pop.v.v local.alive
; let sum = 0
        push.d 0.0
        conv.d.v
        pop.v.v local.sum
; for c 12
        push.d 0.0
        conv.d.v
        pop.v.v local.c
for_top_4:
        pushloc.v c
        push.d 12.0
        conv.d.v
        set.v.v lt
        bf for_end_4
; if weak_ref_alive(array_get(glob_tails, c))
        pushloc.v c
        push.v global.tails
        call.i array_get/2
        call.i weak_ref_alive/1
        conv.v.b
        bf if_end_5
; let alive = alive + 1
        pushloc.v alive
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.alive
if_end_5:
; let sum = sum + variable_struct_get(glob_keep, "m" + string(c)).v
        pushloc.v sum
        push.s "m"
        conv.s.v
        pushloc.v c
        call.i string/1
        add.v.v
        push.v global.keep
        call.i variable_struct_get/2
        pushi.e -9
        push.v stack.v
        add.v.v
        pop.v.v local.sum
        pushloc.v c
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.c
        b for_top_4
for_end_4:
; show [dead, alive, sum, glob_keep.x.v == glob_frames]
        push.v global.keep
        pushi.e -9
        push.v stack.x
        pushi.e -9
        push.v stack.v
        push.v global.frames
        set.v.v eq
        conv.b.v
        pushloc.v sum
        pushloc.v alive
        pushloc.v dead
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
if_end_3:
