; Generated from input.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; show [glob_f, keyboard_check(65), keyboard_check_pressed(65), keyboard_check_released(65), bltn_keyboard_key, bltn_keyboard_lastkey, keyboard_check_direct(65)]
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
        call.i @@NewVXLArray@@/7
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
; do room_goto(asset_get_index("rm_second"))
        push.s "rm_second"
        conv.s.v
        call.i asset_get_index/1
        call.i room_goto/1
        popz.v
if_end_0:
