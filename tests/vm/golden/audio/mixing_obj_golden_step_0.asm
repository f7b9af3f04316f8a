; Generated from mixing.gold: each statement is the comment above its code.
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
; show [audio_sync_group_is_playing(glob_g), audio_sync_group_get_track_pos(glob_g)]
        push.v global.g
        call.i audio_sync_group_get_track_pos/1
        push.v global.g
        call.i audio_sync_group_is_playing/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_start_sync_group(glob_g)
        push.v global.g
        call.i audio_start_sync_group/1
        popz.v
; show audio_sync_group_is_playing(glob_g)
        push.v global.g
        call.i audio_sync_group_is_playing/1
        call.i show_debug_message/1
        popz.v
; do audio_destroy_sync_group(glob_g)
        push.v global.g
        call.i audio_destroy_sync_group/1
        popz.v
; try audio_sync_group_is_playing(glob_g)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.v global.g
        call.i audio_sync_group_is_playing/1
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
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_0:
