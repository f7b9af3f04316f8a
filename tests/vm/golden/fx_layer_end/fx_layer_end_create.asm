; Generated from fx_layer_end.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"shaders": [{"name": "_filter_tint_shader", "vertex_file": "filter_tint.vsh", "fragment_file": "filter_tint.fsh"}], "effects": [{"name": "_filter_tint", "description": {"name": "_filter_tint", "type": "filter", "parameters": [{"name": "g_Tint", "type": "float", "elements": 4, "defaults": [1, 1, 1, 1]}, {"name": "g_On", "type": "bool", "elements": 1, "defaults": true}]}}]}, "golden_room": {"layers": [{"name": "back", "type": "background", "depth": 100, "background": {}}, {"name": "inst", "type": "instances", "depth": 0, "instances": [100000]}]}}
; obj_golden's layer "inst" carries a single-layer filter, whose begin makes its temporary surface
; the target; each frame the draw event takes the effect away in another way, and the filter's end
; must still put the target back: the step after every draw sees no target
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
; let glob_fx = fx_create("_filter_tint")
        push.s "_filter_tint"
        conv.s.v
        call.i fx_create/1
        pop.v.v global.fx
; do fx_set_single_layer(glob_fx, True)
        push.b true
        conv.b.v
        push.v global.fx
        call.i fx_set_single_layer/2
        popz.v
; do layer_set_fx("inst", glob_fx)
        push.v global.fx
        push.s "inst"
        conv.s.v
        call.i layer_set_fx/2
        popz.v
