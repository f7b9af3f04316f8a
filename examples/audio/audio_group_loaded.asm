; The save-and-load event (other event 72): when audio group 1 has loaded, its sound plays and the
; step it arrived in is printed.
        push.s "type"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "audiogroup_load"
        conv.s.v
        set.v.v eq
        bf done
        push.s "group_id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pushi.e 1
        conv.i.v
        set.v.v eq
        bf done
        push.v self.frames
        push.s "audio demo: group 1 loaded at step"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        pushi.e 0
        conv.i.v
        pushi.e 0
        conv.i.v
        pushi.e @snd_group
        conv.i.v
        call.i audio_play_sound/3
        popz.v
done:
