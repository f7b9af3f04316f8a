; The shader demo's create event: two script vertex formats, a frozen buffer of coloured
; triangles, a grey panel and three faces of a cube with normals, and the handle of the wave
; shader's time uniform. Each statement is the comment above its code.
; vertex_format_begin(); add position (2-D) and colour; self.fmt2 = vertex_format_end()
        call.i vertex_format_begin/0
        popz.v
        call.i vertex_format_add_position/0
        popz.v
        call.i vertex_format_add_colour/0
        popz.v
        call.i vertex_format_end/0
        pop.v.v self.fmt2
; the same for the cube: position (3-D), normal, colour, texture coordinates -> self.fmt3
        call.i vertex_format_begin/0
        popz.v
        call.i vertex_format_add_position_3d/0
        popz.v
        call.i vertex_format_add_normal/0
        popz.v
        call.i vertex_format_add_colour/0
        popz.v
        call.i vertex_format_add_texcoord/0
        popz.v
        call.i vertex_format_end/0
        pop.v.v self.fmt3
; self.tri: a square of two triangles with red, green, blue and yellow corners (alpha 0.85), frozen
        call.i vertex_create_buffer/0
        pop.v.v self.tri
        push.v self.fmt2
        push.v self.tri
        call.i vertex_begin/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v self.tri
        call.i vertex_position/3
        popz.v
        push.d 0.85
        conv.d.v
        push.d 255.0
        conv.d.v
        push.v self.tri
        call.i vertex_colour/3
        popz.v
        push.d 0.0
        conv.d.v
        push.d 56.0
        conv.d.v
        push.v self.tri
        call.i vertex_position/3
        popz.v
        push.d 0.85
        conv.d.v
        push.d 65280.0
        conv.d.v
        push.v self.tri
        call.i vertex_colour/3
        popz.v
        push.d 56.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v self.tri
        call.i vertex_position/3
        popz.v
        push.d 0.85
        conv.d.v
        push.d 16711680.0
        conv.d.v
        push.v self.tri
        call.i vertex_colour/3
        popz.v
        push.d 0.0
        conv.d.v
        push.d 56.0
        conv.d.v
        push.v self.tri
        call.i vertex_position/3
        popz.v
        push.d 0.85
        conv.d.v
        push.d 65280.0
        conv.d.v
        push.v self.tri
        call.i vertex_colour/3
        popz.v
        push.d 56.0
        conv.d.v
        push.d 56.0
        conv.d.v
        push.v self.tri
        call.i vertex_position/3
        popz.v
        push.d 0.85
        conv.d.v
        push.d 65535.0
        conv.d.v
        push.v self.tri
        call.i vertex_colour/3
        popz.v
        push.d 56.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v self.tri
        call.i vertex_position/3
        popz.v
        push.d 0.85
        conv.d.v
        push.d 16711680.0
        conv.d.v
        push.v self.tri
        call.i vertex_colour/3
        popz.v
        push.v self.tri
        call.i vertex_end/1
        popz.v
        push.v self.tri
        call.i vertex_freeze/1
        popz.v
; self.panel: a grey band behind the four squares, and a darker one behind the cubes
        call.i vertex_create_buffer/0
        pop.v.v self.panel
        push.v self.fmt2
        push.v self.panel
        call.i vertex_begin/2
        popz.v
        push.d 6.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.v self.panel
        call.i vertex_position/3
        popz.v
        push.d 1.0
        conv.d.v
        push.d 8421504.0
        conv.d.v
        push.v self.panel
        call.i vertex_colour/3
        popz.v
        push.d 6.0
        conv.d.v
        push.d 314.0
        conv.d.v
        push.v self.panel
        call.i vertex_position/3
        popz.v
        push.d 1.0
        conv.d.v
        push.d 8421504.0
        conv.d.v
        push.v self.panel
        call.i vertex_colour/3
        popz.v
        push.d 90.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.v self.panel
        call.i vertex_position/3
        popz.v
        push.d 1.0
        conv.d.v
        push.d 8421504.0
        conv.d.v
        push.v self.panel
        call.i vertex_colour/3
        popz.v
        push.d 6.0
        conv.d.v
        push.d 314.0
        conv.d.v
        push.v self.panel
        call.i vertex_position/3
        popz.v
        push.d 1.0
        conv.d.v
        push.d 8421504.0
        conv.d.v
        push.v self.panel
        call.i vertex_colour/3
        popz.v
        push.d 90.0
        conv.d.v
        push.d 314.0
        conv.d.v
        push.v self.panel
        call.i vertex_position/3
        popz.v
        push.d 1.0
        conv.d.v
        push.d 8421504.0
        conv.d.v
        push.v self.panel
        call.i vertex_colour/3
        popz.v
        push.d 90.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.v self.panel
        call.i vertex_position/3
        popz.v
        push.d 1.0
        conv.d.v
        push.d 8421504.0
        conv.d.v
        push.v self.panel
        call.i vertex_colour/3
        popz.v
        push.d 100.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.v self.panel
        call.i vertex_position/3
        popz.v
        push.d 1.0
        conv.d.v
        push.d 4204568.0
        conv.d.v
        push.v self.panel
        call.i vertex_colour/3
        popz.v
        push.d 100.0
        conv.d.v
        push.d 314.0
        conv.d.v
        push.v self.panel
        call.i vertex_position/3
        popz.v
        push.d 1.0
        conv.d.v
        push.d 4204568.0
        conv.d.v
        push.v self.panel
        call.i vertex_colour/3
        popz.v
        push.d 234.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.v self.panel
        call.i vertex_position/3
        popz.v
        push.d 1.0
        conv.d.v
        push.d 4204568.0
        conv.d.v
        push.v self.panel
        call.i vertex_colour/3
        popz.v
        push.d 100.0
        conv.d.v
        push.d 314.0
        conv.d.v
        push.v self.panel
        call.i vertex_position/3
        popz.v
        push.d 1.0
        conv.d.v
        push.d 4204568.0
        conv.d.v
        push.v self.panel
        call.i vertex_colour/3
        popz.v
        push.d 234.0
        conv.d.v
        push.d 314.0
        conv.d.v
        push.v self.panel
        call.i vertex_position/3
        popz.v
        push.d 1.0
        conv.d.v
        push.d 4204568.0
        conv.d.v
        push.v self.panel
        call.i vertex_colour/3
        popz.v
        push.d 234.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.v self.panel
        call.i vertex_position/3
        popz.v
        push.d 1.0
        conv.d.v
        push.d 4204568.0
        conv.d.v
        push.v self.panel
        call.i vertex_colour/3
        popz.v
        push.v self.panel
        call.i vertex_end/1
        popz.v
; self.cube: the front, top and right faces of a cube around the origin, two triangles each
        call.i vertex_create_buffer/0
        pop.v.v self.cube
        push.v self.fmt3
        push.v self.cube
        call.i vertex_begin/2
        popz.v
        push.d 16777215.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 16777215.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 16777215.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 16777215.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 16777215.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 16777215.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 8454016.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 8454016.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 8454016.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 8454016.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 8454016.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 8454016.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 4243711.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 4243711.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 4243711.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 4243711.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 4243711.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.d 4243711.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v self.cube
        call.i scr_cube_vertex/8
        popz.v
        push.v self.cube
        call.i vertex_end/1
        popz.v
        push.v self.cube
        call.i vertex_freeze/1
        popz.v
; self.u_time = shader_get_uniform(sh_wave, "time"); self.t = 0
        push.s "time"
        conv.s.v
        pushi.e @sh_wave
        conv.i.v
        call.i shader_get_uniform/2
        pop.v.v self.u_time
        pushi.e 0
        conv.i.v
        pop.v.v self.t
