; Generated from weakref.gold: each statement is the comment above its code.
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
; after a collection the struct nothing held is gone
; show [weak_ref_alive(glob_alive), weak_ref_alive(glob_dead), glob_dead.ref, glob_keep.a]
        push.v global.keep
        pushi.e -9
        push.v stack.a
        push.v global.dead
        pushi.e -9
        push.v stack.ref
        push.v global.dead
        call.i weak_ref_alive/1
        push.v global.alive
        call.i weak_ref_alive/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [weak_ref_any_alive([glob_dead, glob_alive]), weak_ref_any_alive([glob_dead, glob_dead]), weak_ref_any_alive([glob_alive, 5]), weak_ref_any_alive([glob_alive, glob_dead], 5)]
        push.d 5.0
        conv.d.v
        push.v global.dead
        push.v global.alive
        call.i @@NewVXLArray@@/2
        call.i weak_ref_any_alive/2
        push.d 5.0
        conv.d.v
        push.v global.alive
        call.i @@NewVXLArray@@/2
        call.i weak_ref_any_alive/1
        push.v global.dead
        push.v global.dead
        call.i @@NewVXLArray@@/2
        call.i weak_ref_any_alive/1
        push.v global.alive
        push.v global.dead
        call.i @@NewVXLArray@@/2
        call.i weak_ref_any_alive/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [weak_ref_any_alive([glob_dead, glob_alive], 1), weak_ref_any_alive([glob_dead, glob_alive], 0, 1), weak_ref_any_alive([glob_dead, glob_alive], -1, 2), weak_ref_any_alive([5, glob_alive], 1, 1)]
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v global.alive
        push.d 5.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i weak_ref_any_alive/3
        push.d 2.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.v global.alive
        push.v global.dead
        call.i @@NewVXLArray@@/2
        call.i weak_ref_any_alive/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v global.alive
        push.v global.dead
        call.i @@NewVXLArray@@/2
        call.i weak_ref_any_alive/3
        push.d 1.0
        conv.d.v
        push.v global.alive
        push.v global.dead
        call.i @@NewVXLArray@@/2
        call.i weak_ref_any_alive/2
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
if_end_0:
