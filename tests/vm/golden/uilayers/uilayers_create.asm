; Generated from uilayers.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_box", "png": "box16.png"}], "ui_layers": [{"name": "hud", "type": 1, "children": [{"kind": "panel", "name": "box", "position_type": 2, "left": 10, "top": 20, "width": 40, "height": 30, "children": [{"kind": "instance", "object": "obj_ui", "anchor": 4}, {"kind": "instance", "object": "obj_ui", "id": 500000, "angle": 30, "stretch_width": true, "stretch_height": true, "pre_create_code": ["push.d 5.0", "conv.d.v", "pop.v.v self.pre"], "creation_code": ["push.d 7.0", "conv.d.v", "pop.v.v self.made"]}]}]}, {"name": "plain", "type": 5, "children": [{"kind": "instance", "object": "obj_ui", "x": 3, "y": 4}]}]}, "object_fields": {"obj_ui": {"sprite": "spr_box"}}}
; objects: obj_golden (0), obj_ui (1, sprite spr_box 16 x 16, origin 0)
; UI layers: "hud" (GUI, a 40 x 30 panel at (10, 20) holding an instance anchored at its centre and
; a stretched one with id 500000, pre-create and creation code), "plain" (type 5, one instance)
; let glob_frame = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frame
