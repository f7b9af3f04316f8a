; Generated from moved_while_drawing.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {}
; three layers a (depth 30), b (20) and c (10), each with one obj_d naming its layer when it draws;
; the instances on a and b move their own layer behind every other one from their draw event: each
; layer is still drawn once a frame, in the order the layers stood in when the pass began
; let glob_frame = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frame
; let glob_a = layer_create(30, "a")
        push.s "a"
        conv.s.v
        push.d 30.0
        conv.d.v
        call.i layer_create/2
        pop.v.v global.a
; let glob_b = layer_create(20, "b")
        push.s "b"
        conv.s.v
        push.d 20.0
        conv.d.v
        call.i layer_create/2
        pop.v.v global.b
; let glob_c = layer_create(10, "c")
        push.s "c"
        conv.s.v
        push.d 10.0
        conv.d.v
        call.i layer_create/2
        pop.v.v global.c
; do instance_create_layer(0, 0, glob_a, asset_get_index("obj_d"))
        push.s "obj_d"
        conv.s.v
        call.i asset_get_index/1
        push.v global.a
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_layer/4
        popz.v
; do instance_create_layer(0, 0, glob_b, asset_get_index("obj_d"))
        push.s "obj_d"
        conv.s.v
        call.i asset_get_index/1
        push.v global.b
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_layer/4
        popz.v
; do instance_create_layer(0, 0, glob_c, asset_get_index("obj_d"))
        push.s "obj_d"
        conv.s.v
        call.i asset_get_index/1
        push.v global.c
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_layer/4
        popz.v
; let glob_back = 100
        push.d 100.0
        conv.d.v
        pop.v.v global.back
