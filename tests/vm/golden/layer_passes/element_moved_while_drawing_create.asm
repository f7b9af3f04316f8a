; Generated from element_moved_while_drawing.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {}
; layer a holds instances 3, 2, 1 (drawn in that order) and layer b, in front of it, none. Instance 2
; moves itself to b from its draw event: 1 is still drawn on a, and 2 once more on b. In the draw
; end pass instances 1 and 3 put themselves on a again (at its front, each as a new element) from
; their event: the pass goes on with the instance that followed and ends, each event running once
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
; let glob_b = layer_create(10, "b")
        push.s "b"
        conv.s.v
        push.d 10.0
        conv.d.v
        call.i layer_create/2
        pop.v.v global.b
; let i1 = instance_create_layer(0, 0, glob_a, asset_get_index("obj_d"))
        push.s "obj_d"
        conv.s.v
        call.i asset_get_index/1
        push.v global.a
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_layer/4
        pop.v.v local.i1
; let i2 = instance_create_layer(0, 0, glob_a, asset_get_index("obj_d"))
        push.s "obj_d"
        conv.s.v
        call.i asset_get_index/1
        push.v global.a
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_layer/4
        pop.v.v local.i2
; let i3 = instance_create_layer(0, 0, glob_a, asset_get_index("obj_d"))
        push.s "obj_d"
        conv.s.v
        call.i asset_get_index/1
        push.v global.a
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_layer/4
        pop.v.v local.i3
; set i1.tag = 1
        push.d 1.0
        conv.d.v
        pushloc.v i1
        pushi.e -9
        pop.v.v stack.tag
; set i2.tag = 2
        push.d 2.0
        conv.d.v
        pushloc.v i2
        pushi.e -9
        pop.v.v stack.tag
; set i3.tag = 3
        push.d 3.0
        conv.d.v
        pushloc.v i3
        pushi.e -9
        pop.v.v stack.tag
