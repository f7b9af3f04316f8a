; The shader demo's draw event: the panels through the built-in pipeline, the frozen squares
; through the wave shader once per blend mode (normal, add, max, subtract) with its time uniform,
; then the cube lit by a directional light and the ambient colour, once by the built-in lit pipeline
; (left) and once by the lit shader reading the vx_Lights_* uniforms (right). Each statement is the
; comment above its code.
; self.t = self.t + 1
        push.v self.t
        pushi.e 1
        add.i.v
        pop.v.v self.t
; vertex_submit(self.panel, pr_trianglelist, -1)
        push.d -1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.v self.panel
        call.i vertex_submit/3
        popz.v
; shader_set(sh_wave); shader_set_uniform_f(self.u_time, self.t * 0.25)
        pushi.e @sh_wave
        conv.i.v
        call.i shader_set/1
        popz.v
        push.v self.t
        push.d 0.25
        mul.d.v
        push.v self.u_time
        call.i shader_set_uniform_f/2
        popz.v
; gpu_set_colourwriteenable(true, true, true, false): the squares blend colour only, so the frame
; keeps the panel's opaque alpha
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i gpu_set_colourwriteenable/4
        popz.v
; blend mode 0: the squares at x = 14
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
        push.d 18.0
        conv.d.v
        push.d 14.0
        conv.d.v
        call.i matrix_build/9
        push.d 2.0
        conv.d.v
        call.i matrix_set/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i gpu_set_blendmode/1
        popz.v
        push.d -1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.v self.tri
        call.i vertex_submit/3
        popz.v
; blend mode 1: the squares at x = 90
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
        push.d 18.0
        conv.d.v
        push.d 90.0
        conv.d.v
        call.i matrix_build/9
        push.d 2.0
        conv.d.v
        call.i matrix_set/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i gpu_set_blendmode/1
        popz.v
        push.d -1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.v self.tri
        call.i vertex_submit/3
        popz.v
; blend mode 2: the squares at x = 166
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
        push.d 18.0
        conv.d.v
        push.d 166.0
        conv.d.v
        call.i matrix_build/9
        push.d 2.0
        conv.d.v
        call.i matrix_set/2
        popz.v
        push.d 2.0
        conv.d.v
        call.i gpu_set_blendmode/1
        popz.v
        push.d -1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.v self.tri
        call.i vertex_submit/3
        popz.v
; blend mode 3: the squares at x = 242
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
        push.d 18.0
        conv.d.v
        push.d 242.0
        conv.d.v
        call.i matrix_build/9
        push.d 2.0
        conv.d.v
        call.i matrix_set/2
        popz.v
        push.d 3.0
        conv.d.v
        call.i gpu_set_blendmode/1
        popz.v
        push.d -1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.v self.tri
        call.i vertex_submit/3
        popz.v
; gpu_set_blendmode(bm_normal); gpu_set_colourwriteenable(true, true, true, true); shader_reset()
        push.d 0.0
        conv.d.v
        call.i gpu_set_blendmode/1
        popz.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i gpu_set_colourwriteenable/4
        popz.v
        call.i shader_reset/0
        popz.v
; lighting on: light 0 from the right, above and in front, grey; a dark blue-grey ambient colour
        push.d 1.0
        conv.d.v
        call.i draw_set_lighting/1
        popz.v
        push.d 13684944.0
        conv.d.v
        push.d 0.4
        conv.d.v
        push.d 0.5
        conv.d.v
        push.d -0.9
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i draw_light_define_direction/5
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i draw_light_enable/2
        popz.v
        push.d 3154968.0
        conv.d.v
        call.i draw_light_define_ambient/1
        popz.v
; the cube at (90, 167), turned 25 degrees about x and 20 about y, 36 pixels across, built-in lit pipeline
        push.d 36.0
        conv.d.v
        push.d 36.0
        conv.d.v
        push.d 36.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 25.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 167.0
        conv.d.v
        push.d 90.0
        conv.d.v
        call.i matrix_build/9
        push.d 2.0
        conv.d.v
        call.i matrix_set/2
        popz.v
        push.d -1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.v self.cube
        call.i vertex_submit/3
        popz.v
; the cube at (230, 167), turned 25 degrees about x and 20 about y, 36 pixels across, through sh_lit
        pushi.e @sh_lit
        conv.i.v
        call.i shader_set/1
        popz.v
        push.d 36.0
        conv.d.v
        push.d 36.0
        conv.d.v
        push.d 36.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 25.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 167.0
        conv.d.v
        push.d 230.0
        conv.d.v
        call.i matrix_build/9
        push.d 2.0
        conv.d.v
        call.i matrix_set/2
        popz.v
        push.d -1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.v self.cube
        call.i vertex_submit/3
        popz.v
        call.i shader_reset/0
        popz.v
; draw_set_lighting(false); matrix_set(matrix_world, matrix_build_identity())
        push.d 0.0
        conv.d.v
        call.i draw_set_lighting/1
        popz.v
        call.i matrix_build_identity/0
        push.d 2.0
        conv.d.v
        call.i matrix_set/2
        popz.v
