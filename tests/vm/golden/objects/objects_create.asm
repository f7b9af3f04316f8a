; Generated from objects.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"objects": [{"name": "obj_grand", "solid": true}, {"name": "obj_parent", "parent": "obj_grand", "persistent": true}, {"name": "obj_child", "parent": "obj_parent", "visible": false}, {"name": "obj_sibling", "parent": "obj_grand"}], "top": {"sprites": [{"name": "spr_box", "png": "box16.png"}]}, "golden": {"sprite": "spr_box"}}
; objects: obj_golden (0, sprite spr_box), obj_grand (1, solid), obj_parent (2, persistent), obj_child (3, invisible), obj_sibling (4)
; let g = asset_get_index("obj_grand")
        push.s "obj_grand"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.g
; let pa = asset_get_index("obj_parent")
        push.s "obj_parent"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.pa
; let c = asset_get_index("obj_child")
        push.s "obj_child"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.c
; let s = asset_get_index("obj_sibling")
        push.s "obj_sibling"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.s
; show [object_exists(c), object_exists(-1), object_exists(9999), object_get_name(c), object_get_name(9999)]
        push.d 9999.0
        conv.d.v
        call.i object_get_name/1
        pushloc.v c
        call.i object_get_name/1
        push.d 9999.0
        conv.d.v
        call.i object_exists/1
        push.d -1.0
        conv.d.v
        call.i object_exists/1
        pushloc.v c
        call.i object_exists/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try object_get_solid(9999)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 9999.0
        conv.d.v
        call.i object_get_solid/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_0
try_catch_0:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_0:
; show [object_get_solid(g), object_get_solid(c), object_get_persistent(pa), object_get_visible(c), object_get_visible(s), object_get_physics(g)]
        pushloc.v g
        call.i object_get_physics/1
        pushloc.v s
        call.i object_get_visible/1
        pushloc.v c
        call.i object_get_visible/1
        pushloc.v pa
        call.i object_get_persistent/1
        pushloc.v c
        call.i object_get_solid/1
        pushloc.v g
        call.i object_get_solid/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [object_get_sprite(0), object_get_sprite(g), object_get_mask(0), object_get_parent(c), object_get_parent(g)]
        pushloc.v g
        call.i object_get_parent/1
        pushloc.v c
        call.i object_get_parent/1
        push.d 0.0
        conv.d.v
        call.i object_get_mask/1
        pushloc.v g
        call.i object_get_sprite/1
        push.d 0.0
        conv.d.v
        call.i object_get_sprite/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; ancestry: parent and grandparent yes, sibling and self no
; show [object_is_ancestor(c, pa), object_is_ancestor(c, g), object_is_ancestor(c, s), object_is_ancestor(c, c), object_is_ancestor(g, c)]
        pushloc.v c
        pushloc.v g
        call.i object_is_ancestor/2
        pushloc.v c
        pushloc.v c
        call.i object_is_ancestor/2
        pushloc.v s
        pushloc.v c
        call.i object_is_ancestor/2
        pushloc.v g
        pushloc.v c
        call.i object_is_ancestor/2
        pushloc.v pa
        pushloc.v c
        call.i object_is_ancestor/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; setters change the definition; instances already made keep their own value
; let i = instance_create_depth(0, 0, 0, s)
        pushloc.v s
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.i
; do object_set_visible(s, False)
        push.b false
        conv.b.v
        pushloc.v s
        call.i object_set_visible/2
        popz.v
; do object_set_solid(s, True)
        push.b true
        conv.b.v
        pushloc.v s
        call.i object_set_solid/2
        popz.v
; do object_set_persistent(s, True)
        push.b true
        conv.b.v
        pushloc.v s
        call.i object_set_persistent/2
        popz.v
; do object_set_sprite(s, 7)
        push.d 7.0
        conv.d.v
        pushloc.v s
        call.i object_set_sprite/2
        popz.v
; do object_set_mask(s, 0)
        push.d 0.0
        conv.d.v
        pushloc.v s
        call.i object_set_mask/2
        popz.v
; show [object_get_visible(s), object_get_solid(s), object_get_persistent(s), object_get_sprite(s), object_get_mask(s), i.visible]
        pushloc.v i
        pushi.e -9
        push.v stack.visible
        pushloc.v s
        call.i object_get_mask/1
        pushloc.v s
        call.i object_get_sprite/1
        pushloc.v s
        call.i object_get_persistent/1
        pushloc.v s
        call.i object_get_solid/1
        pushloc.v s
        call.i object_get_visible/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; do object_set_solid(s, False)
        push.b false
        conv.b.v
        pushloc.v s
        call.i object_set_solid/2
        popz.v
; show object_get_solid(s)
        pushloc.v s
        call.i object_get_solid/1
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
