; Generated from created_while_inserting.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"ui_layers": [{"name": "hud", "type": 1, "children": []}]}}
; objects: obj_golden (0), obj_ui (1); UI layer "hud" (GUI, empty)
; panels of two instances each inserted under the layer's root: the first instance's create event
; deletes its panel (the second instance is then never made), or destroys the layer's room layer
; (which takes the first instance with it; the second has no layer to join)
