; Step event of obj_audio, counting steps from 1:
;   step 5:  the music (Ogg, kept compressed, 1 s) starts looping;
;   step 15: tone A fades to silence over 500 ms;
;   step 20: an echo on the main bus: audio_bus_main.effects[0] =
;            audio_effect_create(1, {time: 0.25, feedback: 0, mix: 0.5}), so every sound is heard
;            twice, the second time a quarter of a second later;
;   step 44: prints whether the music plays (1);
;   step 45: every sound stops (with the short fade);
;   step 46: prints whether the music plays (0);
;   step 50: the jingle (Ogg, decoded when the game loaded, 0.4 s) plays once;
;   step 112: on to the second room, where a generated video clip plays.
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
        pushi.e 20
        set.i.v eq
        bf not_20
        push.s "audio demo: echo on the main bus (0.25 s)"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i @@NewObject@@/0
        pop.v.v local.fx
        push.d 0.25
        pushloc.v fx
        pushi.e -9
        pop.v.d stack.time
        pushi.e 0
        conv.i.v
        pushloc.v fx
        pushi.e -9
        pop.v.v stack.feedback
        push.d 0.5
        pushloc.v fx
        pushi.e -9
        pop.v.d stack.mix
        pushloc.v fx
        pushi.e 1
        conv.i.v
        call.i audio_effect_create/2
        pushbltn.v audio_bus_main
        pushi.e -9
        pushi.e 0
        pop.v.v stack.effects[]
not_20:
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
; step 5 also asks for audio group 1 (its file beside the data file); its sound plays when the
; group's load event arrives (other event 72).
        push.v self.frames
        pushi.e 5
        set.i.v eq
        bf not_5b
        push.s "audio demo: group 1 is asked for"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        pushi.e 1
        conv.i.v
        call.i audio_group_load/1
        popz.v
not_5b:
; step 75: the listener looks into the screen with y pointing down (so that +x is on the right), and
; a tone plays on an emitter 105 units to its left; steps 76 to 105 move it 7 units to the right
; each.
        push.v self.frames
        pushi.e 75
        set.i.v eq
        bf not_75
        push.s "audio demo: a tone sweeps from left to right"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        pushi.e 0
        conv.i.v
        pushi.e -1
        conv.i.v
        pushi.e 0
        conv.i.v
        pushi.e 1
        conv.i.v
        pushi.e 0
        conv.i.v
        pushi.e 0
        conv.i.v
        call.i audio_listener_orientation/6
        popz.v
        call.i audio_emitter_create/0
        pop.v.v self.em
        pushi.e -105
        pop.v.i self.x
        pushi.e 0
        conv.i.v
        pushi.e 0
        conv.i.v
        push.v self.x
        push.v self.em
        call.i audio_emitter_position/4
        popz.v
        pushi.e 1
        conv.i.v
        pushi.e 0
        conv.i.v
        pushi.e @snd_sweep
        conv.i.v
        push.v self.em
        call.i audio_play_sound_on/4
        popz.v
not_75:
        push.v self.frames
        pushi.e 75
        set.i.v gt
        bf not_sweep
        push.v self.frames
        pushi.e 105
        set.i.v le
        bf not_sweep
        push.v self.x
        pushi.e 7
        add.i.v
        pop.v.v self.x
        pushi.e 0
        conv.i.v
        pushi.e 0
        conv.i.v
        push.v self.x
        push.v self.em
        call.i audio_emitter_position/4
        popz.v
not_sweep:
        push.v self.frames
        pushi.e 112
        set.i.v eq
        bf not_112
        push.s "audio demo: on to the video room"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i room_goto_next/0
        popz.v
not_112:
