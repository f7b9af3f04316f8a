; Generated from inserted_events.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"ui_layers": [{"name": "hud", "type": 1, "children": [{"kind": "instance", "object": "obj_ui", "creation_code": ["push.s \"placed creation code\"", "conv.s.v", "call.i show_debug_message/1", "popz.v"]}]}]}}
; objects: obj_golden (0), obj_ui (1); UI layer "hud" (GUI) holding one instance with creation code
; obj_ui destroys itself in its create event. The placed one is made at room start with the room's
; instances: its creation code runs after that create event all the same. One a panel insertion
; makes gets its pre-create event and then, marked as created, its create event, at once; it is gone
; before the insertion returns, and the layout that follows does without it
