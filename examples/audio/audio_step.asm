; Step event of obj_audio, counting steps from 1:
;   step 5:  the music (Ogg, kept compressed, 1 s) starts looping;
;   step 15: tone A fades to silence over 500 ms;
;   step 44: prints whether the music plays (1);
;   step 45: every sound stops (with the short fade);
;   step 46: prints whether the music plays (0);
;   step 50: the jingle (Ogg, decoded when the game loaded, 0.4 s) plays once.
        push.v self.frames
        pushi.e 1
        add.i.v
        pop.v.v self.frames
        push.v self.frames
        pushi.e 5
        set.i.v eq
        bf not_5
        push.s "audio demo: the music loops"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        pushi.e 1
        conv.i.v
        pushi.e 0
        conv.i.v
        pushi.e @snd_music
        conv.i.v
        call.i audio_play_sound/3
        pop.v.v self.voice_b
not_5:
        push.v self.frames
        pushi.e 15
        set.i.v eq
        bf not_15
        push.s "audio demo: tone A fades out over 500 ms"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        pushi.e 500
        conv.i.v
        pushi.e 0
        conv.i.v
        push.v self.voice_a
        call.i audio_sound_gain/3
        popz.v
not_15:
        push.v self.frames
        pushi.e 44
        set.i.v eq
        bf not_44
        push.v self.voice_b
        call.i audio_is_playing/1
        call.i show_debug_message/1
        popz.v
not_44:
        push.v self.frames
        pushi.e 45
        set.i.v eq
        bf not_45
        push.s "audio demo: all sounds stop"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i audio_stop_all/0
        popz.v
not_45:
        push.v self.frames
        pushi.e 46
        set.i.v eq
        bf not_46
        push.v self.voice_b
        call.i audio_is_playing/1
        call.i show_debug_message/1
        popz.v
not_46:
        push.v self.frames
        pushi.e 50
        set.i.v eq
        bf not_50
        push.s "audio demo: the jingle plays"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        pushi.e 0
        conv.i.v
        pushi.e 0
        conv.i.v
        pushi.e @snd_jingle
        conv.i.v
        call.i audio_play_sound/3
        popz.v
not_50:
