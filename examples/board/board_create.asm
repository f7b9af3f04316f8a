; The board demo's controller, create event. It builds a 16 x 12 ds_grid from a seeded,
; shuffled ds_list of the numbers 0 to 191, ranks the cells with a ds_priority and prints its
; settings map (ds_map_write), the board row by row, its statistics and its five highest cells.
; The grid and the settings stay in self.grid and self.settings for the picture. Each statement
; is the comment above its code.
; do random_set_seed(2024)
        push.d 2024.0
        conv.d.v
        call.i random_set_seed/1
        popz.v
; let settings = ds_map_create()
        call.i ds_map_create/0
        pop.v.v local.settings
; do ds_map_add(settings, "columns", 16)
        push.d 16.0
        conv.d.v
        push.s "columns"
        conv.s.v
        pushloc.v settings
        call.i ds_map_add/3
        popz.v
; do ds_map_add(settings, "rows", 12)
        push.d 12.0
        conv.d.v
        push.s "rows"
        conv.s.v
        pushloc.v settings
        call.i ds_map_add/3
        popz.v
; do ds_map_add(settings, "seed", 2024)
        push.d 2024.0
        conv.d.v
        push.s "seed"
        conv.s.v
        pushloc.v settings
        call.i ds_map_add/3
        popz.v
; do ds_map_add(settings, "title", "board")
        push.s "board"
        conv.s.v
        push.s "title"
        conv.s.v
        pushloc.v settings
        call.i ds_map_add/3
        popz.v
; show ["settings", ds_map_write(settings)]
        pushloc.v settings
        call.i ds_map_write/1
        push.s "settings"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let cells = ds_list_create()
        call.i ds_list_create/0
        pop.v.v local.cells
; for i 192
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_0:
        pushloc.v i
        push.d 192.0
        conv.d.v
        set.v.v lt
        bf for_end_0
; do ds_list_add(cells, i)
        pushloc.v i
        pushloc.v cells
        call.i ds_list_add/2
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_0
for_end_0:
; do ds_list_shuffle(cells)
        pushloc.v cells
        call.i ds_list_shuffle/1
        popz.v
; let grid = ds_grid_create(16, 12)
        push.d 12.0
        conv.d.v
        push.d 16.0
        conv.d.v
        call.i ds_grid_create/2
        pop.v.v local.grid
; let top = ds_priority_create()
        call.i ds_priority_create/0
        pop.v.v local.top
; let n = 0
        push.d 0.0
        conv.d.v
        pop.v.v local.n
; for y 12
        push.d 0.0
        conv.d.v
        pop.v.v local.y
for_top_1:
        pushloc.v y
        push.d 12.0
        conv.d.v
        set.v.v lt
        bf for_end_1
; let self.row = []
        call.i @@NewVXLArray@@/0
        pop.v.v self.row
; for x 16
        push.d 0.0
        conv.d.v
        pop.v.v local.x
for_top_2:
        pushloc.v x
        push.d 16.0
        conv.d.v
        set.v.v lt
        bf for_end_2
; let v = ds_list_find_value(cells, n)
        pushloc.v n
        pushloc.v cells
        call.i ds_list_find_value/2
        pop.v.v local.v
; do ds_grid_set(grid, x, y, v)
        pushloc.v v
        pushloc.v y
        pushloc.v x
        pushloc.v grid
        call.i ds_grid_set/4
        popz.v
; do ds_priority_add(top, [x, y], v)
        pushloc.v v
        pushloc.v y
        pushloc.v x
        call.i @@NewVXLArray@@/2
        pushloc.v top
        call.i ds_priority_add/3
        popz.v
; do array_push(self.row, v)
        pushloc.v v
        push.v self.row
        call.i array_push/2
        popz.v
; let n = n + 1
        pushloc.v n
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.n
        pushloc.v x
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.x
        b for_top_2
for_end_2:
; show ["row", y, self.row]
        push.v self.row
        pushloc.v y
        push.s "row"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
        pushloc.v y
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.y
        b for_top_1
for_end_1:
; show ["sum", ds_grid_get_sum(grid, 0, 0, 15, 11), "mean", ds_grid_get_mean(...), "min", ds_grid_get_min(...), "max", ds_grid_get_max(...)]
        push.d 11.0
        conv.d.v
        push.d 15.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v grid
        call.i ds_grid_get_max/5
        push.s "max"
        conv.s.v
        push.d 11.0
        conv.d.v
        push.d 15.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v grid
        call.i ds_grid_get_min/5
        push.s "min"
        conv.s.v
        push.d 11.0
        conv.d.v
        push.d 15.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v grid
        call.i ds_grid_get_mean/5
        push.s "mean"
        conv.s.v
        push.d 11.0
        conv.d.v
        push.d 15.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v grid
        call.i ds_grid_get_sum/5
        push.s "sum"
        conv.s.v
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; let self.best = []
        call.i @@NewVXLArray@@/0
        pop.v.v self.best
; for k 5
        push.d 0.0
        conv.d.v
        pop.v.v local.k
for_top_3:
        pushloc.v k
        push.d 5.0
        conv.d.v
        set.v.v lt
        bf for_end_3
; let cell = ds_priority_delete_max(top)
        pushloc.v top
        call.i ds_priority_delete_max/1
        pop.v.v local.cell
; show ["top", array_get(cell, 0), array_get(cell, 1), ds_grid_get(grid, array_get(cell, 0), array_get(cell, 1))]
        push.d 1.0
        conv.d.v
        pushloc.v cell
        call.i array_get/2
        push.d 0.0
        conv.d.v
        pushloc.v cell
        call.i array_get/2
        pushloc.v grid
        call.i ds_grid_get/3
        push.d 1.0
        conv.d.v
        pushloc.v cell
        call.i array_get/2
        push.d 0.0
        conv.d.v
        pushloc.v cell
        call.i array_get/2
        push.s "top"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do array_push(self.best, cell)
        pushloc.v cell
        push.v self.best
        call.i array_push/2
        popz.v
        pushloc.v k
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.k
        b for_top_3
for_end_3:
; do ds_list_destroy(cells)
        pushloc.v cells
        call.i ds_list_destroy/1
        popz.v
; do ds_priority_destroy(top)
        pushloc.v top
        call.i ds_priority_destroy/1
        popz.v
; let self.grid = grid
        pushloc.v grid
        pop.v.v self.grid
; let self.settings = settings
        pushloc.v settings
        pop.v.v self.settings
