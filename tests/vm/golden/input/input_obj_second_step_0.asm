; Generated from input.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; show ["second room", glob_f, keyboard_check(65), keyboard_check_pressed(65), keyboard_check_released(65), bltn_keyboard_key, bltn_keyboard_lastkey, keyboard_check_direct(65)]
        push.d 65.0
        conv.d.v
        call.i keyboard_check_direct/1
        pushbltn.v keyboard_lastkey
        pushbltn.v keyboard_key
        push.d 65.0
        conv.d.v
        call.i keyboard_check_released/1
        push.d 65.0
        conv.d.v
        call.i keyboard_check_pressed/1
        push.d 65.0
        conv.d.v
        call.i keyboard_check/1
        push.v global.f
        push.s "second room"
        conv.s.v
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; if glob_f == 5
        push.v global.f
        push.d 5.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do keyboard_key_release(65)
        push.d 65.0
        conv.d.v
        call.i keyboard_key_release/1
        popz.v
if_end_0:
; if glob_f == 8
        push.v global.f
        push.d 8.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_1:
