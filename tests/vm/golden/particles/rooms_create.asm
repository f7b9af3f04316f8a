; Generated from rooms.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"golden": {"persistent": true}, "golden_room": {"layers": [{"name": "Actors", "type": "instances", "depth": 50, "instances": [100000]}, {"name": "Effects", "type": "instances", "depth": 300}, {"name": "Plain", "type": "instances", "depth": 200}]}, "rooms": [{"name": "rm_two", "width": 64, "height": 64, "layers": [{"name": "Effects", "type": "instances", "depth": 20}]}]}
; Particle systems across room changes, on the runner's own layers: rm_golden has the layers
; "Effects" (depth 300) and "Plain" (200), rm_two only an "Effects" (20). A persistent system on a
; named layer goes to the layer of that name in the next room, or to a new layer of that name at its
; depth; a persistent system made by depth keeps its depth; one that is not persistent ends with the
; room. Going back to rm_golden (not persistent, so made afresh) puts them back on its layers.
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let glob_named = part_system_create_layer("Effects", True)
        push.b true
        conv.b.v
        push.s "Effects"
        conv.s.v
        call.i part_system_create_layer/2
        pop.v.v global.named
; let glob_gone = part_system_create_layer("Effects")
        push.s "Effects"
        conv.s.v
        call.i part_system_create_layer/1
        pop.v.v global.gone
; let glob_deep = part_system_create()
        call.i part_system_create/0
        pop.v.v global.deep
; do part_system_depth(glob_deep, -40)
        push.d -40.0
        conv.d.v
        push.v global.deep
        call.i part_system_depth/2
        popz.v
; let glob_plain = part_system_create_layer("Plain", True)
        push.b true
        conv.b.v
        push.s "Plain"
        conv.s.v
        call.i part_system_create_layer/2
        pop.v.v global.plain
; show [layer_get_name(part_system_get_layer(glob_named)), layer_get_depth(part_system_get_layer(glob_named))]
        push.v global.named
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        push.v global.named
        call.i part_system_get_layer/1
        call.i layer_get_name/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
