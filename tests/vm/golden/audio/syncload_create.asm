; Generated from syncload.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with syncload.mkjson-extra (the sounds; snd_lvl, sound 3, in group 1) as its extra JSON
; a sync group whose second track's audio group is unloaded after the track was added does not
; start: the group stays stopped; with the group loaded again it plays
; do audio_group_load(1)
        push.d 1.0
        conv.d.v
        call.i audio_group_load/1
        popz.v
; let glob_g = audio_create_sync_group(False)
        push.b false
        conv.b.v
        call.i audio_create_sync_group/1
        pop.v.v global.g
; let glob_phase = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.phase
