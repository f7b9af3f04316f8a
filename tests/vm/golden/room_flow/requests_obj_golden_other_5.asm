; Generated from requests.gold: each statement is the comment above its code.
; show ["golden room end", room_get_name(bltn_room)]
        pushbltn.v room
        call.i room_get_name/1
        push.s "golden room end"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
