; Generated from parked_scripts.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "rooms": [{"name": "rm_b", "width": 64, "height": 64, "instances": [{"object": "obj_d", "x": 0, "y": 0}]}]}
; a layer made in rm_golden (not persistent) with a name holding "gui_layer" is carried into rm_b
; with its scripts; rm_b has no layer script of its own, so no script host exists there until the
; draw pass runs the carried layer's script: the draw begin pass before it runs no layer script
; let glob_frame = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frame
; let g = layer_create(0, "x_gui_layer")
        push.s "x_gui_layer"
        conv.s.v
        push.d 0.0
        conv.d.v
        call.i layer_create/2
        pop.v.v local.g
; do layer_script_begin(g, asset_get_index("scr_lb"))
        push.s "scr_lb"
        conv.s.v
        call.i asset_get_index/1
        pushloc.v g
        call.i layer_script_begin/2
        popz.v
; do layer_script_end(g, asset_get_index("scr_le"))
        push.s "scr_le"
        conv.s.v
        call.i asset_get_index/1
        pushloc.v g
        call.i layer_script_end/2
        popz.v
