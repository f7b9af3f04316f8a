; Generated from creation_order.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden_room": {"creation_code": "push.s \"rm_golden creation code\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n"}, "instances": [{"object": "obj_a", "x": 0, "y": 0, "pre_create_code": "push.s \"one\"\npop.v.s self.tag\npush.s \"one pre-create code\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n", "creation_code": "push.s \"one creation code\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n"}, {"object": "obj_a", "x": 0, "y": 0, "pre_create_code": "push.s \"two\"\npop.v.s self.tag\npush.s \"two pre-create code\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n", "creation_code": "push.s \"two creation code\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n"}], "rooms": [{"name": "rm_two", "width": 64, "height": 64, "creation_code": "push.s \"rm_two creation code\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n", "instances": [{"object": "obj_a", "x": 0, "y": 0, "pre_create_code": "push.s \"three\"\npop.v.s self.tag\npush.s \"three pre-create code\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n", "creation_code": "push.s \"three creation code\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n"}]}]}
; a fresh room's instances each get, in the room's creation order: the pre-create event, their own
; pre-create code, the create event and their own creation code (also one its create event
; destroyed: it is flushed only after them all); then the game-start event (first room only), the
; room's creation code and the room-start events. obj_a's pre-create code sets its tag
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; show "golden create"
        push.s "golden create"
        conv.s.v
        call.i show_debug_message/1
        popz.v
