; Generated from physics.gold: each statement is the comment above its code.
; do physics_particle_draw(0, 0, asset_get_index("spr_drop"), 0)
        push.d 0.0
        conv.d.v
        push.s "spr_drop"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i physics_particle_draw/4
        popz.v
; do draw_set_colour(8421504)
        push.d 8421504.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; do draw_line(320, 0, 320, 320)
        push.d 320.0
        conv.d.v
        push.d 320.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 320.0
        conv.d.v
        call.i draw_line/4
        popz.v
; do matrix_set(2, matrix_build(320, 0, 0, 0, 0, 0, 1, 1, 1))
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 320.0
        conv.d.v
        call.i matrix_build/9
        push.d 2.0
        conv.d.v
        call.i matrix_set/2
        popz.v
; do physics_world_draw_debug(7)
        push.d 7.0
        conv.d.v
        call.i physics_world_draw_debug/1
        popz.v
; do matrix_set(2, matrix_build_identity())
        call.i matrix_build_identity/0
        push.d 2.0
        conv.d.v
        call.i matrix_set/2
        popz.v
; do draw_set_colour(16777215)
        push.d 16777215.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
