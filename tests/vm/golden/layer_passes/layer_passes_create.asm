; Generated from layer_passes.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden_room": {"views_enabled": true, "views": [{"visible": true, "view": [0,0,32,64], "port": [0,0,32,64]}, {"visible": true, "view": [32,0,32,64], "port": [32,0,32,64]}]}}
; rm_golden shows two views side by side; obj_d sits on layer "ly", whose begin and end scripts
; name the pass they run in: pre-draw once, draw begin, draw and draw end once per view (with
; view_current), then post-draw and the GUI passes once, outside the view loop
; let glob_frame = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frame
; let glob_ly = layer_create(10, "ly")
        push.s "ly"
        conv.s.v
        push.d 10.0
        conv.d.v
        call.i layer_create/2
        pop.v.v global.ly
; do layer_script_begin(glob_ly, asset_get_index("scr_lb"))
        push.s "scr_lb"
        conv.s.v
        call.i asset_get_index/1
        push.v global.ly
        call.i layer_script_begin/2
        popz.v
; do layer_script_end(glob_ly, asset_get_index("scr_le"))
        push.s "scr_le"
        conv.s.v
        call.i asset_get_index/1
        push.v global.ly
        call.i layer_script_end/2
        popz.v
; let glob_o = instance_create_layer(0, 0, glob_ly, asset_get_index("obj_d"))
        push.s "obj_d"
        conv.s.v
        call.i asset_get_index/1
        push.v global.ly
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_layer/4
        pop.v.v global.o
; show [layer_get_name(glob_o.layer), glob_o.depth]
        push.v global.o
        pushi.e -9
        push.v stack.depth
        push.v global.o
        pushi.e -9
        push.v stack.layer
        call.i layer_get_name/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
