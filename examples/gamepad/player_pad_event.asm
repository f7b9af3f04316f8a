; The system event (other event 75): prints "gamepad discovered 0" or "gamepad lost 0" as pads
; come and go. Each statement is the comment above its code.
; show_debug_message(async_load[? "event_type"] + " " + string(async_load[? "pad_index"]))
        push.s "event_type"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s " "
        conv.s.v
        add.v.v
        push.s "pad_index"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        call.i string/1
        add.v.v
        call.i show_debug_message/1
        popz.v
