; Generated from syncfade.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with syncfade.mkjson-extra (the sounds) as its extra JSON
; a sync group stopped while its tracks play fades them out: it is stopping (no longer playing) and
; takes new tracks, which a playing group refuses; starting it again while it fades stops it at once
; and plays all its tracks
; let glob_g = audio_create_sync_group(True)
        push.b true
        conv.b.v
        call.i audio_create_sync_group/1
        pop.v.v global.g
; show [audio_play_in_sync_group(glob_g, 0), audio_play_in_sync_group(glob_g, 1)]
        push.d 1.0
        conv.d.v
        push.v global.g
        call.i audio_play_in_sync_group/2
        push.d 0.0
        conv.d.v
        push.v global.g
        call.i audio_play_in_sync_group/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do audio_start_sync_group(glob_g)
        push.v global.g
        call.i audio_start_sync_group/1
        popz.v
; show audio_play_in_sync_group(glob_g, 2)
        push.d 2.0
        conv.d.v
        push.v global.g
        call.i audio_play_in_sync_group/2
        call.i show_debug_message/1
        popz.v
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_stopped_at = -1
        push.d -1.0
        conv.d.v
        pop.v.v global.stopped_at
