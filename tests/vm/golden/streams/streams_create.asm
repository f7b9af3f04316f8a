; Generated from streams.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with streams.mkjson-extra (the sounds) as its extra JSON; mono48.ogg
; (0.5 s) and stereo44.ogg (1 s) lie beside the data file
; a tone in memory, a compressed sound decoded while it plays, one decoded when it loads, and one
; streamed from its file: their kinds and lengths
; show [audio_get_type(0), audio_get_type(1), audio_get_type(2), audio_get_type(3)]
        push.d 3.0
        conv.d.v
        call.i audio_get_type/1
        push.d 2.0
        conv.d.v
        call.i audio_get_type/1
        push.d 1.0
        conv.d.v
        call.i audio_get_type/1
        push.d 0.0
        conv.d.v
        call.i audio_get_type/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [audio_sound_length(0), audio_sound_length(1), audio_sound_length(2), audio_sound_length(3)]
        push.d 3.0
        conv.d.v
        call.i audio_sound_length/1
        push.d 2.0
        conv.d.v
        call.i audio_sound_length/1
        push.d 1.0
        conv.d.v
        call.i audio_sound_length/1
        push.d 0.0
        conv.d.v
        call.i audio_sound_length/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; a stream made from a file beside the game: its own id, kind and length; a second one is another
; let glob_s = audio_create_stream("mono48.ogg")
        push.s "mono48.ogg"
        conv.s.v
        call.i audio_create_stream/1
        pop.v.v global.s
; let s2 = audio_create_stream("stereo44.ogg")
        push.s "stereo44.ogg"
        conv.s.v
        call.i audio_create_stream/1
        pop.v.v local.s2
; show [glob_s, s2, audio_get_type(glob_s), audio_sound_length(glob_s), audio_sound_length(s2), audio_get_name(glob_s), audio_exists(glob_s)]
        push.v global.s
        call.i audio_exists/1
        push.v global.s
        call.i audio_get_name/1
        pushloc.v s2
        call.i audio_sound_length/1
        push.v global.s
        call.i audio_sound_length/1
        push.v global.s
        call.i audio_get_type/1
        pushloc.v s2
        push.v global.s
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show audio_destroy_stream(s2)
        pushloc.v s2
        call.i audio_destroy_stream/1
        call.i show_debug_message/1
        popz.v
; show audio_exists(s2)
        pushloc.v s2
        call.i audio_exists/1
        call.i show_debug_message/1
        popz.v
; show audio_create_stream("stereo44.ogg") == s2
        push.s "stereo44.ogg"
        conv.s.v
        call.i audio_create_stream/1
        pushloc.v s2
        set.v.v eq
        conv.b.v
        call.i show_debug_message/1
        popz.v
; the voices of all of them play; the stream's plays to its end
; let glob_voices = [audio_play_sound(1, 1, False), audio_play_sound(2, 1, False), audio_play_sound(3, 1, False)]
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i audio_play_sound/3
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i audio_play_sound/3
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i audio_play_sound/3
        call.i @@NewVXLArray@@/3
        pop.v.v global.voices
; let glob_v = audio_play_sound(glob_s, 1, False)
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        push.v global.s
        call.i audio_play_sound/3
        pop.v.v global.v
; show [audio_is_playing(glob_v), audio_sound_get_asset(glob_v) == glob_s, audio_is_playing(array_get(glob_voices, 0)), audio_is_playing(array_get(glob_voices, 1)), audio_is_playing(array_get(glob_voices, 2))]
        push.d 2.0
        conv.d.v
        push.v global.voices
        call.i array_get/2
        call.i audio_is_playing/1
        push.d 1.0
        conv.d.v
        push.v global.voices
        call.i array_get/2
        call.i audio_is_playing/1
        push.d 0.0
        conv.d.v
        push.v global.voices
        call.i array_get/2
        call.i audio_is_playing/1
        push.v global.v
        call.i audio_sound_get_asset/1
        push.v global.s
        set.v.v eq
        conv.b.v
        push.v global.v
        call.i audio_is_playing/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; a compressed voice seeks and loops through its decoder
; do audio_sound_set_track_position(array_get(glob_voices, 0), 0.25)
        push.d 0.25
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v global.voices
        call.i array_get/2
        call.i audio_sound_set_track_position/2
        popz.v
; do audio_sound_loop(array_get(glob_voices, 0), True)
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        push.v global.voices
        call.i array_get/2
        call.i audio_sound_loop/2
        popz.v
; show audio_sound_get_loop(array_get(glob_voices, 0))
        push.d 0.0
        conv.d.v
        push.v global.voices
        call.i array_get/2
        call.i audio_sound_get_loop/1
        call.i show_debug_message/1
        popz.v
; let glob_ends = []
        call.i @@NewVXLArray@@/0
        pop.v.v global.ends
