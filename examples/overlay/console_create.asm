; Create event of obj_console: a few lines for the overlay's console, the console opened, and the
; texture groups listed on the screen (texturegroup_set_mode's debug flag).
        push.s "overlay demo: first line"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "overlay demo: second line"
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
