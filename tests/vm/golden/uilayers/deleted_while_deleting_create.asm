; Generated from deleted_while_deleting.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"ui_layers": [{"name": "hud", "type": 1, "children": []}]}}
; objects: obj_golden (0), obj_ui (1); UI layer "hud" (GUI, empty)
; a panel tree inserted under the layer's root makes its instance; deleting the tree with its
; children destroys the instance, whose destroy event tries to delete the tree's top node again
; (already on its way out, so refused) and to read it: the tree goes once and whole
