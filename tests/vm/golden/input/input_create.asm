; Generated from input.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"rooms": [{"name": "rm_second", "width": 64, "height": 64, "speed": 60, "instances": [{"object": "obj_second", "x": 0, "y": 0}]}]}
; the input built-ins as a game sees them with no device touched: "no key" and "no button" hold,
; keys, buttons and devices out of range read false, and the input variables keep their ranges
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; show [keyboard_check(0), keyboard_check(1), keyboard_check(-1), keyboard_check(256), keyboard_check_pressed(0), keyboard_check_released(0), keyboard_check_pressed(1)]
        push.d 1.0
        conv.d.v
        call.i keyboard_check_pressed/1
        push.d 0.0
        conv.d.v
        call.i keyboard_check_released/1
        push.d 0.0
        conv.d.v
        call.i keyboard_check_pressed/1
        push.d 256.0
        conv.d.v
        call.i keyboard_check/1
        push.d -1.0
        conv.d.v
        call.i keyboard_check/1
        push.d 1.0
        conv.d.v
        call.i keyboard_check/1
        push.d 0.0
        conv.d.v
        call.i keyboard_check/1
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [mouse_check_button(0), mouse_check_button(-1), mouse_check_button(6), mouse_check_button_pressed(0), mouse_check_button_released(-1), mouse_wheel_up(), mouse_wheel_down()]
        call.i mouse_wheel_down/0
        call.i mouse_wheel_up/0
        push.d -1.0
        conv.d.v
        call.i mouse_check_button_released/1
        push.d 0.0
        conv.d.v
        call.i mouse_check_button_pressed/1
        push.d 6.0
        conv.d.v
        call.i mouse_check_button/1
        push.d -1.0
        conv.d.v
        call.i mouse_check_button/1
        push.d 0.0
        conv.d.v
        call.i mouse_check_button/1
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [device_mouse_check_button(3, 0), device_mouse_check_button(10, 0), device_mouse_check_button(10, -1), device_mouse_check_button(-1, 1), device_mouse_raw_x(10), device_mouse_raw_y(-1), device_mouse_x(10), device_mouse_y(10)]
        push.d 10.0
        conv.d.v
        call.i device_mouse_y/1
        push.d 10.0
        conv.d.v
        call.i device_mouse_x/1
        push.d -1.0
        conv.d.v
        call.i device_mouse_raw_y/1
        push.d 10.0
        conv.d.v
        call.i device_mouse_raw_x/1
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i device_mouse_check_button/2
        push.d -1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i device_mouse_check_button/2
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i device_mouse_check_button/2
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i device_mouse_check_button/2
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; try keyboard_check("65")
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "65"
        conv.s.v
        call.i keyboard_check/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_0
try_catch_0:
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
try_done_0:
; try keyboard_check(nan)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d nan
        conv.d.v
        call.i keyboard_check/1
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
; try keyboard_check(undefined)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        call.i keyboard_check/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_2
try_catch_2:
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
try_done_2:
; try mouse_check_button("x")
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "x"
        conv.s.v
        call.i mouse_check_button/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_3
try_catch_3:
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
try_done_3:
; keyboard_string: UTF-8 in and out, 1024 characters at most, a value that is not a string empties it
; let self.keyboard_string = "héllo€"
        push.s "héllo€"
        conv.s.v
        pop.v.v self.keyboard_string
; show [bltn_keyboard_string, string_length(bltn_keyboard_string)]
        pushbltn.v keyboard_string
        call.i string_length/1
        pushbltn.v keyboard_string
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let self.keyboard_string = string_repeat("ab", 600)
        push.d 600.0
        conv.d.v
        push.s "ab"
        conv.s.v
        call.i string_repeat/2
        pop.v.v self.keyboard_string
; show string_length(bltn_keyboard_string)
        pushbltn.v keyboard_string
        call.i string_length/1
        call.i show_debug_message/1
        popz.v
; let self.keyboard_string = 5
        push.d 5.0
        conv.d.v
        pop.v.v self.keyboard_string
; show ["not a string", bltn_keyboard_string]
        pushbltn.v keyboard_string
        push.s "not a string"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; keyboard_lastchar takes only a string, its first character
; let self.keyboard_lastchar = "xyz"
        push.s "xyz"
        conv.s.v
        pop.v.v self.keyboard_lastchar
; show bltn_keyboard_lastchar
        pushbltn.v keyboard_lastchar
        call.i show_debug_message/1
        popz.v
; let self.keyboard_lastchar = 7
        push.d 7.0
        conv.d.v
        pop.v.v self.keyboard_lastchar
; show bltn_keyboard_lastchar
        pushbltn.v keyboard_lastchar
        call.i show_debug_message/1
        popz.v
; keyboard_key takes 0 to 255, keyboard_lastkey anything, mouse_button and mouse_lastbutton 1 to 5
; let self.keyboard_key = 300
        push.d 300.0
        conv.d.v
        pop.v.v self.keyboard_key
; show bltn_keyboard_key
        pushbltn.v keyboard_key
        call.i show_debug_message/1
        popz.v
; let self.keyboard_key = 65.4
        push.d 65.4
        conv.d.v
        pop.v.v self.keyboard_key
; let self.keyboard_lastkey = 1000
        push.d 1000.0
        conv.d.v
        pop.v.v self.keyboard_lastkey
; let self.mouse_button = 6
        push.d 6.0
        conv.d.v
        pop.v.v self.mouse_button
; let self.mouse_lastbutton = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.mouse_lastbutton
; show [bltn_keyboard_key, bltn_keyboard_lastkey, bltn_mouse_button, bltn_mouse_lastbutton]
        pushbltn.v mouse_lastbutton
        pushbltn.v mouse_button
        pushbltn.v keyboard_lastkey
        pushbltn.v keyboard_key
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let self.mouse_button = 2
        push.d 2.0
        conv.d.v
        pop.v.v self.mouse_button
; let self.mouse_lastbutton = 5
        push.d 5.0
        conv.d.v
        pop.v.v self.mouse_lastbutton
; show [bltn_mouse_button, bltn_mouse_lastbutton, mouse_check_button(2)]
        push.d 2.0
        conv.d.v
        call.i mouse_check_button/1
        pushbltn.v mouse_lastbutton
        pushbltn.v mouse_button
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; the key map: keys 0 to 255 only, any other key maps to itself
; do keyboard_set_map(65, 66)
        push.d 66.0
        conv.d.v
        push.d 65.0
        conv.d.v
        call.i keyboard_set_map/2
        popz.v
; do keyboard_set_map(300, 1)
        push.d 1.0
        conv.d.v
        push.d 300.0
        conv.d.v
        call.i keyboard_set_map/2
        popz.v
; do keyboard_set_map(-1, 1)
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i keyboard_set_map/2
        popz.v
; show [keyboard_get_map(65), keyboard_get_map(66), keyboard_get_map(300), keyboard_get_map(-3)]
        push.d -3.0
        conv.d.v
        call.i keyboard_get_map/1
        push.d 300.0
        conv.d.v
        call.i keyboard_get_map/1
        push.d 66.0
        conv.d.v
        call.i keyboard_get_map/1
        push.d 65.0
        conv.d.v
        call.i keyboard_get_map/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do keyboard_unset_map()
        call.i keyboard_unset_map/0
        popz.v
; show keyboard_get_map(65)
        push.d 65.0
        conv.d.v
        call.i keyboard_get_map/1
        call.i show_debug_message/1
        popz.v
; io_clear empties the string and every key and button variable
; let self.keyboard_string = "abc"
        push.s "abc"
        conv.s.v
        pop.v.v self.keyboard_string
; do io_clear()
        call.i io_clear/0
        popz.v
; show [bltn_keyboard_string, bltn_keyboard_key, bltn_keyboard_lastkey, bltn_keyboard_lastchar, bltn_mouse_button, bltn_mouse_lastbutton]
        pushbltn.v mouse_lastbutton
        pushbltn.v mouse_button
        pushbltn.v keyboard_lastchar
        pushbltn.v keyboard_lastkey
        pushbltn.v keyboard_key
        pushbltn.v keyboard_string
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; virtual keys: handles are slot + 1, the first free slot is taken again, bad handles are errors
; let glob_vk = virtual_key_add(0, 0, 10, 10, 65)
        push.d 65.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i virtual_key_add/5
        pop.v.v global.vk
; let glob_vk2 = virtual_key_add(10, 0, 10, 10, 66)
        push.d 66.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i virtual_key_add/5
        pop.v.v global.vk2
; show [glob_vk, glob_vk2]
        push.v global.vk2
        push.v global.vk
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try virtual_key_show(0)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i virtual_key_show/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_4
try_catch_4:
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
try_done_4:
; try virtual_key_hide(129)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 129.0
        conv.d.v
        call.i virtual_key_hide/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_5
try_catch_5:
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
try_done_5:
; try virtual_key_delete(-1)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.0
        conv.d.v
        call.i virtual_key_delete/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_6
try_catch_6:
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
try_done_6:
; try virtual_key_show(128)
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 128.0
        conv.d.v
        call.i virtual_key_show/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_7
try_catch_7:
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
try_done_7:
; do virtual_key_show(glob_vk)
        push.v global.vk
        call.i virtual_key_show/1
        popz.v
; do virtual_key_hide(glob_vk)
        push.v global.vk
        call.i virtual_key_hide/1
        popz.v
; do virtual_key_delete(glob_vk)
        push.v global.vk
        call.i virtual_key_delete/1
        popz.v
; show virtual_key_add(0, 0, 1, 1, 67)
        push.d 67.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i virtual_key_add/5
        call.i show_debug_message/1
        popz.v
; gesture settings: the defaults, times kept in whole microseconds, floats in single precision
; show [gesture_get_drag_time(), gesture_get_drag_distance() == 0.1, gesture_get_flick_speed(), gesture_get_double_tap_time(), gesture_get_pinch_angle_towards(), gesture_get_pinch_angle_away(), gesture_get_tap_count()]
        call.i gesture_get_tap_count/0
        call.i gesture_get_pinch_angle_away/0
        call.i gesture_get_pinch_angle_towards/0
        call.i gesture_get_double_tap_time/0
        call.i gesture_get_flick_speed/0
        call.i gesture_get_drag_distance/0
        push.d 0.1
        conv.d.v
        set.v.v eq
        conv.b.v
        call.i gesture_get_drag_time/0
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; do gesture_drag_time(0.2)
        push.d 0.2
        conv.d.v
        call.i gesture_drag_time/1
        popz.v
; do gesture_double_tap_time(0.0000019)
        push.d 1.9e-06
        conv.d.v
        call.i gesture_double_tap_time/1
        popz.v
; do gesture_rotate_time(-1)
        push.d -1.0
        conv.d.v
        call.i gesture_rotate_time/1
        popz.v
; do gesture_flick_speed(0.1)
        push.d 0.1
        conv.d.v
        call.i gesture_flick_speed/1
        popz.v
; do gesture_tap_count(5)
        push.d 5.0
        conv.d.v
        call.i gesture_tap_count/1
        popz.v
; show [gesture_get_drag_time() == 0.2, gesture_get_double_tap_time() * 1000000, gesture_get_rotate_time(), gesture_get_flick_speed() * 1000000000, gesture_get_tap_count()]
        call.i gesture_get_tap_count/0
        call.i gesture_get_flick_speed/0
        push.d 1000000000.0
        conv.d.v
        mul.v.v
        call.i gesture_get_rotate_time/0
        call.i gesture_get_double_tap_time/0
        push.d 1000000.0
        conv.d.v
        mul.v.v
        call.i gesture_get_drag_time/0
        push.d 0.2
        conv.d.v
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; do gesture_tap_count(0)
        push.d 0.0
        conv.d.v
        call.i gesture_tap_count/1
        popz.v
; show gesture_get_tap_count()
        call.i gesture_get_tap_count/0
        call.i show_debug_message/1
        popz.v
; the Num Lock toggle: off, then as the game sets it
; show keyboard_get_numlock()
        call.i keyboard_get_numlock/0
        call.i show_debug_message/1
        popz.v
; do keyboard_set_numlock(True)
        push.b true
        conv.b.v
        call.i keyboard_set_numlock/1
        popz.v
; show keyboard_get_numlock()
        call.i keyboard_get_numlock/0
        call.i show_debug_message/1
        popz.v
; do keyboard_set_numlock(False)
        push.b false
        conv.b.v
        call.i keyboard_set_numlock/1
        popz.v
; show keyboard_get_numlock()
        call.i keyboard_get_numlock/0
        call.i show_debug_message/1
        popz.v
; the virtual keyboard status starts true
; show [keyboard_virtual_status(), keyboard_virtual_height()]
        call.i keyboard_virtual_height/0
        call.i keyboard_virtual_status/0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do keyboard_virtual_hide()
        call.i keyboard_virtual_hide/0
        popz.v
; show keyboard_virtual_status()
        call.i keyboard_virtual_status/0
        call.i show_debug_message/1
        popz.v
; do keyboard_virtual_show(0, 0, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i keyboard_virtual_show/4
        popz.v
; show keyboard_virtual_status()
        call.i keyboard_virtual_status/0
        call.i show_debug_message/1
        popz.v
; gamepads with none connected: defaults for slots out of range, range errors after the slot check
; show [gamepad_get_device_count(), gamepad_is_connected(0), gamepad_get_guid(99), gamepad_get_mapping(-1), gamepad_get_description(99), gamepad_button_count(0), gamepad_axis_value(99, 32785)]
        push.d 32785.0
        conv.d.v
        push.d 99.0
        conv.d.v
        call.i gamepad_axis_value/2
        push.d 0.0
        conv.d.v
        call.i gamepad_button_count/1
        push.d 99.0
        conv.d.v
        call.i gamepad_get_description/1
        push.d -1.0
        conv.d.v
        call.i gamepad_get_mapping/1
        push.d 99.0
        conv.d.v
        call.i gamepad_get_guid/1
        push.d 0.0
        conv.d.v
        call.i gamepad_is_connected/1
        call.i gamepad_get_device_count/0
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [gamepad_get_guid(0), gamepad_get_mapping(0)]
        push.d 0.0
        conv.d.v
        call.i gamepad_get_mapping/1
        push.d 0.0
        conv.d.v
        call.i gamepad_get_guid/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try gamepad_set_axis_deadzone(0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_8
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i gamepad_set_axis_deadzone/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_8
try_catch_8:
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
try_done_8:
; try gamepad_set_axis_deadzone(0, 1.01)
        push.i -1
        conv.i.v
        push.i &try_catch_9
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.01
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i gamepad_set_axis_deadzone/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_9
try_catch_9:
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
try_done_9:
; try gamepad_set_axis_deadzone(99, 5)
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        push.d 99.0
        conv.d.v
        call.i gamepad_set_axis_deadzone/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_10
try_catch_10:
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
try_done_10:
; try gamepad_set_button_threshold(0, -0.1)
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -0.1
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i gamepad_set_button_threshold/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_11
try_catch_11:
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
try_done_11:
; try gamepad_set_button_threshold(0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_12
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i gamepad_set_button_threshold/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_12
try_catch_12:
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
try_done_12:
; show [gamepad_get_axis_deadzone(0), gamepad_get_button_threshold(0), gamepad_get_axis_deadzone(99)]
        push.d 99.0
        conv.d.v
        call.i gamepad_get_axis_deadzone/1
        push.d 0.0
        conv.d.v
        call.i gamepad_get_button_threshold/1
        push.d 0.0
        conv.d.v
        call.i gamepad_get_axis_deadzone/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a mapping line added by the game comes first in the database, in the database's own format
; do gamepad_add_hardware_mapping_from_string("00112233445566778899AABBCCDDEEFF,Test Pad,a:b0,bogus:b3,dpup:h0.1,-leftx:-a0,rightx:a11~,platform:linux")
        push.s "00112233445566778899AABBCCDDEEFF,Test Pad,a:b0,bogus:b3,dpup:h0.1,-leftx:-a0,rightx:a11~,platform:linux"
        conv.s.v
        call.i gamepad_add_hardware_mapping_from_string/1
        popz.v
; let glob_m = gamepad_get_hardware_mappings()
        call.i gamepad_get_hardware_mappings/0
        pop.v.v global.m
; show string_copy(glob_m, 1, string_pos("\n", glob_m) - 1)
        push.v global.m
        push.s "\n"
        conv.s.v
        call.i string_pos/2
        push.d 1.0
        conv.d.v
        sub.v.v
        push.d 1.0
        conv.d.v
        push.v global.m
        call.i string_copy/3
        call.i show_debug_message/1
        popz.v
; show [gamepad_add_hardware_mapping_from_file("no such file.txt"), gamepad_set_option(0, "x", 1), gamepad_get_option(0, "x")]
        push.s "x"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i gamepad_get_option/2
        push.d 1.0
        conv.d.v
        push.s "x"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i gamepad_set_option/3
        push.s "no such file.txt"
        conv.s.v
        call.i gamepad_add_hardware_mapping_from_file/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a line without two commas is refused with a message; a slot's own test mapping, then none again
; do gamepad_add_hardware_mapping_from_string("only,one comma")
        push.s "only,one comma"
        conv.s.v
        call.i gamepad_add_hardware_mapping_from_string/1
        popz.v
; do gamepad_test_mapping(0, "abc,Own Pad,b:b1,x:q7,leftx:a0~")
        push.s "abc,Own Pad,b:b1,x:q7,leftx:a0~"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i gamepad_test_mapping/2
        popz.v
; show gamepad_get_mapping(0)
        push.d 0.0
        conv.d.v
        call.i gamepad_get_mapping/1
        call.i show_debug_message/1
        popz.v
; do gamepad_remove_mapping(0)
        push.d 0.0
        conv.d.v
        call.i gamepad_remove_mapping/1
        popz.v
; show [gamepad_get_mapping(0), string_count("\n", gamepad_get_hardware_mappings()) > 700]
        call.i gamepad_get_hardware_mappings/0
        push.s "\n"
        conv.s.v
        call.i string_count/2
        push.d 700.0
        conv.d.v
        set.v.v gt
        conv.b.v
        push.d 0.0
        conv.d.v
        call.i gamepad_get_mapping/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; keyboard_key_press reaches the game like a real key, in a later frame; a room change clears
; the key although it is still held, and its release then is no release for the game
; do keyboard_key_press(65)
        push.d 65.0
        conv.d.v
        call.i keyboard_key_press/1
        popz.v
; keyboard_check_direct reads the keyboard itself, which has the key at once
; show ["same frame", keyboard_check(65), keyboard_check_pressed(65), keyboard_check_direct(65), keyboard_check_direct(1), keyboard_check_direct(66)]
        push.d 66.0
        conv.d.v
        call.i keyboard_check_direct/1
        push.d 1.0
        conv.d.v
        call.i keyboard_check_direct/1
        push.d 65.0
        conv.d.v
        call.i keyboard_check_direct/1
        push.d 65.0
        conv.d.v
        call.i keyboard_check_pressed/1
        push.d 65.0
        conv.d.v
        call.i keyboard_check/1
        push.s "same frame"
        conv.s.v
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
