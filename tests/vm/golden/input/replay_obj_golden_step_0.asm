; Generated from replay.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; show [glob_f, keyboard_check(66), keyboard_check_pressed(66), keyboard_check_released(66), bltn_keyboard_lastkey]
        pushbltn.v keyboard_lastkey
        push.d 66.0
        conv.d.v
        call.i keyboard_check_released/1
        push.d 66.0
        conv.d.v
        call.i keyboard_check_pressed/1
        push.d 66.0
        conv.d.v
        call.i keyboard_check/1
        push.v global.f
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do keyboard_key_release(66)
        push.d 66.0
        conv.d.v
        call.i keyboard_key_release/1
        popz.v
if_end_0:
; if glob_f == 5
        push.v global.f
        push.d 5.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do debug_input_save("play.rec")
        push.s "play.rec"
        conv.s.v
        call.i debug_input_save/1
        popz.v
; do debug_input_save("play.rec")
        push.s "play.rec"
        conv.s.v
        call.i debug_input_save/1
        popz.v
; do random_set_seed(99)
        push.d 99.0
        conv.d.v
        call.i random_set_seed/1
        popz.v
; do debug_input_playback("play.rec")
        push.s "play.rec"
        conv.s.v
        call.i debug_input_playback/1
        popz.v
; do debug_input_playback("play.rec")
        push.s "play.rec"
        conv.s.v
        call.i debug_input_playback/1
        popz.v
; show ["replayed", irandom(1000), irandom(1000), irandom(1000)]
        push.d 1000.0
        conv.d.v
        call.i irandom/1
        push.d 1000.0
        conv.d.v
        call.i irandom/1
        push.d 1000.0
        conv.d.v
        call.i irandom/1
        push.s "replayed"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
if_end_1:
