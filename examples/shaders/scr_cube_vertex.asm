; scr_cube_vertex(vb, x, y, z, nx, ny, nz, colour): one vertex of the cube, every element in the
; order of its format.
; vertex_position_3d(vb, x, y, z)
        push.v arguments.argument3
        push.v arguments.argument2
        push.v arguments.argument1
        push.v arguments.argument0
        call.i vertex_position_3d/4
        popz.v
; vertex_normal(vb, nx, ny, nz)
        push.v arguments.argument6
        push.v arguments.argument5
        push.v arguments.argument4
        push.v arguments.argument0
        call.i vertex_normal/4
        popz.v
; vertex_colour(vb, colour, 1)
        push.d 1.0
        conv.d.v
        push.v arguments.argument7
        push.v arguments.argument0
        call.i vertex_colour/3
        popz.v
; vertex_texcoord(vb, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v arguments.argument0
        call.i vertex_texcoord/3
        popz.v
