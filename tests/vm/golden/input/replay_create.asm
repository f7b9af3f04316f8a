; Generated from replay.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; a play recorded with debug_input_record and replayed with debug_input_playback: the replay
; restores the random generator and the keys of every recorded frame, then the game hears that
; the playback stopped
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; do random_set_seed(7)
        push.d 7.0
        conv.d.v
        call.i random_set_seed/1
        popz.v
; do debug_input_record(4)
        push.d 4.0
        conv.d.v
        call.i debug_input_record/1
        popz.v
; do debug_input_record(4)
        push.d 4.0
        conv.d.v
        call.i debug_input_record/1
        popz.v
; show ["recorded", irandom(1000), irandom(1000), irandom(1000)]
        push.d 1000.0
        conv.d.v
        call.i irandom/1
        push.d 1000.0
        conv.d.v
        call.i irandom/1
        push.d 1000.0
        conv.d.v
        call.i irandom/1
        push.s "recorded"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do keyboard_key_press(66)
        push.d 66.0
        conv.d.v
        call.i keyboard_key_press/1
        popz.v
