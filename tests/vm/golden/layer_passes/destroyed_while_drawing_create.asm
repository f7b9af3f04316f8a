; Generated from destroyed_while_drawing.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden_room": {"width": 400, "height": 300, "views_enabled": true, "views": [{"visible": true, "view": [100,50,64,64], "port": [0,0,64,64]}]}}
; the view's camera shows (100, 50); a layer named with "gui_layer" is drawn in the screen space of
; the view (the camera at 0, 0 while it draws) and its one instance destroys it from its draw event:
; the camera still comes back to (100, 50) for the steps after
; let glob_frame = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frame
; let glob_g = layer_create(0, "pop_gui_layer")
        push.s "pop_gui_layer"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i layer_create/2
        pop.v.v global.g
; let glob_o = instance_create_layer(0, 0, glob_g, asset_get_index("obj_d"))
        push.s "obj_d"
        conv.s.v
        call.i asset_get_index/1
        push.v global.g
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_layer/4
        pop.v.v global.o
