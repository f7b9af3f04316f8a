; Create event of obj_audio: tone A (440 Hz, 2 s) starts at once; the step count starts at 0.
        push.s "audio demo: tone A (440 Hz) starts"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        pushi.e 0
        conv.i.v
        pushi.e 0
        conv.i.v
        pushi.e @snd_tone_a
        conv.i.v
        call.i audio_play_sound/3
        pop.v.v self.voice_a
        pushi.e 0
        pop.v.i self.frames
