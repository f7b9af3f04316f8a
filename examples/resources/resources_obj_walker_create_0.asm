; Generated from resources.gold: each statement is the comment above its code.
; let p = path_add()
        call.i path_add/0
        pop.v.v local.p
; do path_add_point(p, 40, 60, 100)
        push.d 100.0
        conv.d.v
        push.d 60.0
        conv.d.v
        push.d 40.0
        conv.d.v
        pushloc.v p
        call.i path_add_point/4
        popz.v
; do path_add_point(p, 180, 60, 100)
        push.d 100.0
        conv.d.v
        push.d 60.0
        conv.d.v
        push.d 180.0
        conv.d.v
        pushloc.v p
        call.i path_add_point/4
        popz.v
; do path_add_point(p, 180, 170, 100)
        push.d 100.0
        conv.d.v
        push.d 170.0
        conv.d.v
        push.d 180.0
        conv.d.v
        pushloc.v p
        call.i path_add_point/4
        popz.v
; do path_add_point(p, 40, 170, 100)
        push.d 100.0
        conv.d.v
        push.d 170.0
        conv.d.v
        push.d 40.0
        conv.d.v
        pushloc.v p
        call.i path_add_point/4
        popz.v
; do path_rotate(p, 30)
        push.d 30.0
        conv.d.v
        pushloc.v p
        call.i path_rotate/2
        popz.v
; let self.route = p
        pushloc.v p
        pop.v.v self.route
; do path_start(p, 3, 1, True)
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v p
        call.i path_start/4
        popz.v
; show ["path", path_get_number(p), path_get_length(p), path_get_point_x(p, 0), path_get_point_y(p, 0)]
        push.d 0.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_y/2
        push.d 0.0
        conv.d.v
        pushloc.v p
        call.i path_get_point_x/2
        pushloc.v p
        call.i path_get_length/1
        pushloc.v p
        call.i path_get_number/1
        push.s "path"
        conv.s.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
