; Generated from syncfade.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; if glob_f == 30
        push.v global.f
        push.d 30.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show [audio_sync_group_is_playing(glob_g), audio_is_playing(0), audio_is_playing(1)]
        push.d 1.0
        conv.d.v
        call.i audio_is_playing/1
        push.d 0.0
        conv.d.v
        call.i audio_is_playing/1
        push.v global.g
        call.i audio_sync_group_is_playing/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do audio_stop_sync_group(glob_g)
        push.v global.g
        call.i audio_stop_sync_group/1
        popz.v
; show [audio_sync_group_is_playing(glob_g), audio_sync_group_is_paused(glob_g), audio_is_playing(0)]
        push.d 0.0
        conv.d.v
        call.i audio_is_playing/1
        push.v global.g
        call.i audio_sync_group_is_paused/1
        push.v global.g
        call.i audio_sync_group_is_playing/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show audio_play_in_sync_group(glob_g, 2)
        push.d 2.0
        conv.d.v
        push.v global.g
        call.i audio_play_in_sync_group/2
        call.i show_debug_message/1
        popz.v
; try audio_pause_sync_group(glob_g)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.v global.g
        call.i audio_pause_sync_group/1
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
if_end_0:
; if glob_f > 30
        push.v global.f
        push.d 30.0
        conv.d.v
        set.v.v gt
        conv.b.v
        conv.v.b
        bf if_end_2
; if glob_stopped_at == -1
        push.v global.stopped_at
        push.d -1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; if audio_is_playing(0) + audio_is_playing(1) == 0
        push.d 0.0
        conv.d.v
        call.i audio_is_playing/1
        push.d 1.0
        conv.d.v
        call.i audio_is_playing/1
        add.v.v
        push.d 0.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; let glob_stopped_at = glob_f
        push.v global.f
        pop.v.v global.stopped_at
; do audio_start_sync_group(glob_g)
        push.v global.g
        call.i audio_start_sync_group/1
        popz.v
; show ["started again", audio_sync_group_is_playing(glob_g), audio_is_playing(0), audio_is_playing(1), audio_is_playing(2)]
        push.d 2.0
        conv.d.v
        call.i audio_is_playing/1
        push.d 1.0
        conv.d.v
        call.i audio_is_playing/1
        push.d 0.0
        conv.d.v
        call.i audio_is_playing/1
        push.v global.g
        call.i audio_sync_group_is_playing/1
        push.s "started again"
        conv.s.v
        call.i @@NewVXLArray@@/5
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
if_end_3:
if_end_2:
