; The asynchronous social event (other event 70): the player's start and end.
        push.s "type"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.s "video demo:"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
