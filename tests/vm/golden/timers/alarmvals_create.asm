; Generated from alarmvals.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; alarm values written through the alarm variable are truncated toward zero: 2.7 fires in the
; second step, 0.9 and -0.5 hold 0 and never fire, -5 never counts; alarms set again in their
; own event; the game speed in both units, and the frame's timing variables
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_n = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.n
; let glob_k = instance_create_depth(0, 0, 0, asset_get_index("obj_al"))
        push.s "obj_al"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.k
; set glob_k.alarm[0] = 2.7
        push.d 2.7
        conv.d.v
        push.v global.k
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        pop.v.v stack.alarm[]
; set glob_k.alarm[1] = 0.9
        push.d 0.9
        conv.d.v
        push.v global.k
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        pop.v.v stack.alarm[]
; set glob_k.alarm[2] = -0.5
        push.d -0.5
        conv.d.v
        push.v global.k
        pushi.e -9
        push.d 2.0
        conv.d.v
        conv.v.i
        pop.v.v stack.alarm[]
; set glob_k.alarm[3] = -5
        push.d -5.0
        conv.d.v
        push.v global.k
        pushi.e -9
        push.d 3.0
        conv.d.v
        conv.v.i
        pop.v.v stack.alarm[]
; set glob_k.alarm[4] = 1
        push.d 1.0
        conv.d.v
        push.v global.k
        pushi.e -9
        push.d 4.0
        conv.d.v
        conv.v.i
        pop.v.v stack.alarm[]
; set glob_k.alarm[5] = 1
        push.d 1.0
        conv.d.v
        push.v global.k
        pushi.e -9
        push.d 5.0
        conv.d.v
        conv.v.i
        pop.v.v stack.alarm[]
; show [glob_k.alarm[0], glob_k.alarm[1], glob_k.alarm[2], glob_k.alarm[3]]
        push.v global.k
        pushi.e -9
        push.d 3.0
        conv.d.v
        conv.v.i
        push.v stack.alarm[]
        push.v global.k
        pushi.e -9
        push.d 2.0
        conv.d.v
        conv.v.i
        push.v stack.alarm[]
        push.v global.k
        pushi.e -9
        push.d 1.0
        conv.d.v
        conv.v.i
        push.v stack.alarm[]
        push.v global.k
        pushi.e -9
        push.d 0.0
        conv.d.v
        conv.v.i
        push.v stack.alarm[]
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; the built-ins: indexes outside 0 to 11 read -1 and write nothing
; with glob_k
        push.v global.k
        conv.v.i
        pushenv with_end_0
with_body_0:
; do alarm_set(12, 3)
        push.d 3.0
        conv.d.v
        push.d 12.0
        conv.d.v
        call.i alarm_set/2
        popz.v
; do alarm_set(-1, 3)
        push.d 3.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i alarm_set/2
        popz.v
; do alarm_set(11, 3.9)
        push.d 3.9
        conv.d.v
        push.d 11.0
        conv.d.v
        call.i alarm_set/2
        popz.v
; show [alarm_get(12), alarm_get(-1), alarm_get(11), alarm_get(0)]
        push.d 0.0
        conv.d.v
        call.i alarm_get/1
        push.d 11.0
        conv.d.v
        call.i alarm_get/1
        push.d -1.0
        conv.d.v
        call.i alarm_get/1
        push.d 12.0
        conv.d.v
        call.i alarm_get/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
with_end_0:
        popenv with_body_0
; show [game_get_speed(0), game_get_speed(1)]
        push.d 1.0
        conv.d.v
        call.i game_get_speed/1
        push.d 0.0
        conv.d.v
        call.i game_get_speed/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do game_set_speed(30, 0)
        push.d 0.0
        conv.d.v
        push.d 30.0
        conv.d.v
        call.i game_set_speed/2
        popz.v
; show [game_get_speed(0), game_get_speed(1), bltn_room_speed]
        pushbltn.v room_speed
        push.d 1.0
        conv.d.v
        call.i game_get_speed/1
        push.d 0.0
        conv.d.v
        call.i game_get_speed/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do game_set_speed(40000, 1)
        push.d 1.0
        conv.d.v
        push.d 40000.0
        conv.d.v
        call.i game_set_speed/2
        popz.v
; show [game_get_speed(0), game_get_speed(1), bltn_room_speed]
        pushbltn.v room_speed
        push.d 1.0
        conv.d.v
        call.i game_get_speed/1
        push.d 0.0
        conv.d.v
        call.i game_get_speed/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do game_set_speed(30, 2)
        push.d 2.0
        conv.d.v
        push.d 30.0
        conv.d.v
        call.i game_set_speed/2
        popz.v
; show [game_get_speed(0), game_get_speed(1)]
        push.d 1.0
        conv.d.v
        call.i game_get_speed/1
        push.d 0.0
        conv.d.v
        call.i game_get_speed/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try game_set_speed(-1, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i game_set_speed/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_1
try_catch_1:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_1:
; show game_get_speed(0)
        push.d 0.0
        conv.d.v
        call.i game_get_speed/1
        call.i show_debug_message/1
        popz.v
; do game_set_speed(0, 7)
        push.d 7.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i game_set_speed/2
        popz.v
; show [game_get_speed(0), game_get_speed(1)]
        push.d 1.0
        conv.d.v
        call.i game_get_speed/1
        push.d 0.0
        conv.d.v
        call.i game_get_speed/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do game_set_speed(nan, 0)
        push.d 0.0
        conv.d.v
        push.d nan
        conv.d.v
        call.i game_set_speed/2
        popz.v
; show [game_get_speed(0), game_get_speed(1)]
        push.d 1.0
        conv.d.v
        call.i game_get_speed/1
        push.d 0.0
        conv.d.v
        call.i game_get_speed/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do game_set_speed(inf, 0)
        push.d 0.0
        conv.d.v
        push.d inf
        conv.d.v
        call.i game_set_speed/2
        popz.v
; show [game_get_speed(0), game_get_speed(1)]
        push.d 1.0
        conv.d.v
        call.i game_get_speed/1
        push.d 0.0
        conv.d.v
        call.i game_get_speed/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do game_set_speed(60, 0)
        push.d 0.0
        conv.d.v
        push.d 60.0
        conv.d.v
        call.i game_set_speed/2
        popz.v
; show [typeof(bltn_delta_time), typeof(bltn_current_time), typeof(bltn_fps), typeof(bltn_fps_real), typeof(get_timer())]
        call.i get_timer/0
        call.i typeof/1
        pushbltn.v fps_real
        call.i typeof/1
        pushbltn.v fps
        call.i typeof/1
        pushbltn.v current_time
        call.i typeof/1
        pushbltn.v delta_time
        call.i typeof/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show bltn_current_time * 1000 <= get_timer()
        pushbltn.v current_time
        push.d 1000.0
        conv.d.v
        mul.v.v
        call.i get_timer/0
        set.v.v le
        conv.b.v
        call.i show_debug_message/1
        popz.v
; a microsecond period on the game source: each step's delta covers it, one call per step
; let glob_s = time_source_create(1, 1e-06, 0, scr_count, [], -1, 0)
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i @@NewVXLArray@@/0
        push.i @scr_count
        conv.i.v
        push.d 0.0
        conv.d.v
        push.d 1e-06
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/7
        pop.v.v global.s
; do time_source_start(glob_s)
        push.v global.s
        call.i time_source_start/1
        popz.v
