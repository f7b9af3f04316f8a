; Create event of obj_console: lines for the overlay's console (enough that the log view, which
; keeps to its end, shows only these), the console opened, and the texture groups listed on the
; screen (texturegroup_set_mode's debug flag).
        push.s "overlay demo: line 1"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 2"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 3"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 4"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 5"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 6"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 7"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 8"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 9"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 10"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 11"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 12"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 13"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 14"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 15"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 16"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 17"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 18"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 19"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 20"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 21"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 22"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 23"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 24"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 25"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 26"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 27"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 28"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 29"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: line 30"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        pushi.e 1
        conv.i.v
        call.i show_debug_log/1
        popz.v
        pushi.e 1
        conv.i.v
        pushi.e 0
        conv.i.v
        call.i texturegroup_set_mode/2
        popz.v
