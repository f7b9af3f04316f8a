; Generated from gc_incremental.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; with no time budget a collection of many objects is spread over frames; the script meanwhile
; moves objects that only unvisited chains held into an object the marking may have visited
; do gc_target_frame_time(0)
        push.d 0.0
        conv.d.v
        call.i gc_target_frame_time/1
        popz.v
; let glob_heads = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.heads
; let glob_tails = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.tails
; let glob_mids = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.mids
; for c 12
        push.d 0.0
        conv.d.v
        pop.v.v local.c
for_top_0:
        pushloc.v c
        push.d 12.0
        conv.d.v
        set.v.v lt
        bf for_end_0
; let head = struct("v", 0, "next", undefined)
        call.i scr_undef/0
        push.s "next"
        conv.s.v
        push.d 0.0
        conv.d.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/4
        pop.v.v local.head
; let n = head
        pushloc.v head
        pop.v.v local.n
; for i 400
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_1:
        pushloc.v i
        push.d 400.0
        conv.d.v
        set.v.v lt
        bf for_end_1
; let m = struct("v", i + 1, "next", undefined)
        call.i scr_undef/0
        push.s "next"
        conv.s.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        push.s "v"
        conv.s.v
        call.i @@NewObject@@/4
        pop.v.v local.m
; set n.next = m
        pushloc.v m
        pushloc.v n
        pushi.e -9
        pop.v.v stack.next
; let n = m
        pushloc.v m
        pop.v.v local.n
; if i == 200
        pushloc.v i
        push.d 200.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; do array_push(glob_mids, weak_ref_create(m))
        pushloc.v m
        call.i weak_ref_create/1
        push.v global.mids
        call.i array_push/2
        popz.v
if_end_2:
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_1
for_end_1:
; do array_push(glob_heads, head)
        pushloc.v head
        push.v global.heads
        call.i array_push/2
        popz.v
; do array_push(glob_tails, weak_ref_create(n))
        pushloc.v n
        call.i weak_ref_create/1
        push.v global.tails
        call.i array_push/2
        popz.v
        pushloc.v c
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.c
        b for_top_0
for_end_0:
; let glob_keep = struct("x", undefined)
        call.i scr_undef/0
        push.s "x"
        conv.s.v
        call.i @@NewObject@@/2
        pop.v.v global.keep
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
