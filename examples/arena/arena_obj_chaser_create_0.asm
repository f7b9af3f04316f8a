; Generated from arena.gold: each statement is the comment above its code.
; let g = mp_grid_create(0, 0, 20, 15, 16, 16)
        push.d 16.0
        conv.d.v
        push.d 16.0
        conv.d.v
        push.d 15.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i mp_grid_create/6
        pop.v.v local.g
; do mp_grid_add_instances(g, asset_get_index("obj_wall"), False)
        push.b false
        conv.b.v
        push.s "obj_wall"
        conv.s.v
        call.i asset_get_index/1
        pushloc.v g
        call.i mp_grid_add_instances/3
        popz.v
; do mp_grid_add_rectangle(g, 224, 144, 287, 159)
        push.d 159.0
        conv.d.v
        push.d 287.0
        conv.d.v
        push.d 144.0
        conv.d.v
        push.d 224.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_add_rectangle/5
        popz.v
; let self.found = mp_grid_path(g, 1, self.x, self.y, 280, 200, True)
        push.b true
        conv.b.v
        push.d 200.0
        conv.d.v
        push.d 280.0
        conv.d.v
        push.v self.y
        push.v self.x
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i mp_grid_path/7
        pop.v.v self.found
; do path_start(1, 2, 0, True)
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i path_start/4
        popz.v
; show ["chaser route", self.found]
        push.v self.found
        push.s "chaser route"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
