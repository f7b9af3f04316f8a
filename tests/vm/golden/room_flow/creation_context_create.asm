; Generated from creation_context.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"objects": [], "golden_room": {"creation_code": "pushbltn.v event_type\ncall.i show_debug_message/1\npopz.v\npushbltn.v event_object\ncall.i show_debug_message/1\npopz.v\npushbltn.v event_number\ncall.i show_debug_message/1\npopz.v\npush.s \"obj_made\"\nconv.s.v\ncall.i asset_get_index/1\npush.i 0\nconv.i.v\npush.i 0\nconv.i.v\npush.i 0\nconv.i.v\ncall.i instance_create_depth/4\npopz.v\n"}}
; the room's creation code runs with event_type -2, event_object -1 and event_number -1, restored
; for the room-start events after it; an instance it makes gets its create event at once
; show "golden create"
        push.s "golden create"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; show [bltn_event_type, bltn_event_number]
        pushbltn.v event_number
        pushbltn.v event_type
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
