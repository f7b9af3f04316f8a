; The drawing demo's draw event: every shape form, a textured primitive, sprites through
; draw_sprite_ext and draw_sprite_part, text in the built-in font and in two FONT assets, and a
; surface drawn into and drawn back turned. Each call is the comment above its code.
; draw_set_alpha(1)
        push.d 1.0
        conv.d.v
        call.i draw_set_alpha/1
        popz.v
; draw_set_colour(0x00C000)
        push.d 49152.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; draw_rectangle(8, 8, 48, 32, false)
        push.b false
        conv.b.v
        push.d 32.0
        conv.d.v
        push.d 48.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_rectangle/5
        popz.v
; draw_rectangle_colour(56, 8, 96, 32, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, false)
        push.b false
        conv.b.v
        push.d 65535.0
        conv.d.v
        push.d 16711680.0
        conv.d.v
        push.d 65280.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 96.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 56.0
        conv.d.v
        call.i draw_rectangle_colour/9
        popz.v
; draw_set_colour(0xFFFFFF)
        push.d 16777215.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; draw_rectangle(104, 8, 144, 32, true)
        push.b true
        conv.b.v
        push.d 32.0
        conv.d.v
        push.d 144.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 104.0
        conv.d.v
        call.i draw_rectangle/5
        popz.v
; draw_roundrect_colour_ext(152, 8, 200, 32, 14, 14, 0xFFFFFF, 0x606060, false)
        push.b false
        conv.b.v
        push.d 6316128.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 14.0
        conv.d.v
        push.d 14.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 200.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 152.0
        conv.d.v
        call.i draw_roundrect_colour_ext/9
        popz.v
; draw_circle_colour(224, 20, 12, 0x00FFFF, 0x0000FF, false)
        push.b false
        conv.b.v
        push.d 255.0
        conv.d.v
        push.d 65535.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 224.0
        conv.d.v
        call.i draw_circle_colour/6
        popz.v
; draw_set_colour(0xFFC040)
        push.d 16760896.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; draw_ellipse(248, 8, 312, 32, true)
        push.b true
        conv.b.v
        push.d 32.0
        conv.d.v
        push.d 312.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.d 248.0
        conv.d.v
        call.i draw_ellipse/5
        popz.v
; draw_circle(24, 52, 10, true)
        push.b true
        conv.b.v
        push.d 10.0
        conv.d.v
        push.d 52.0
        conv.d.v
        push.d 24.0
        conv.d.v
        call.i draw_circle/4
        popz.v
; draw_roundrect(40, 42, 70, 64, true)
        push.b true
        conv.b.v
        push.d 64.0
        conv.d.v
        push.d 70.0
        conv.d.v
        push.d 42.0
        conv.d.v
        push.d 40.0
        conv.d.v
        call.i draw_roundrect/5
        popz.v
; draw_triangle_colour(80, 64, 100, 40, 120, 64, 0x0000FF, 0x00FF00, 0xFF0000, false)
        push.b false
        conv.b.v
        push.d 16711680.0
        conv.d.v
        push.d 65280.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 64.0
        conv.d.v
        push.d 120.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 64.0
        conv.d.v
        push.d 80.0
        conv.d.v
        call.i draw_triangle_colour/10
        popz.v
; draw_line_width_colour(128, 42, 180, 64, 4, 0x0000FF, 0xFF0000)
        push.d 16711680.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 64.0
        conv.d.v
        push.d 180.0
        conv.d.v
        push.d 42.0
        conv.d.v
        push.d 128.0
        conv.d.v
        call.i draw_line_width_colour/7
        popz.v
; draw_set_colour(0xFFFFFF)
        push.d 16777215.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; draw_arrow(186, 62, 230, 44, 10)
        push.d 10.0
        conv.d.v
        push.d 44.0
        conv.d.v
        push.d 230.0
        conv.d.v
        push.d 62.0
        conv.d.v
        push.d 186.0
        conv.d.v
        call.i draw_arrow/5
        popz.v
; draw_line_colour(236, 42, 260, 64, 0xFFFFFF, 0x00FFFF)
        push.d 65535.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 64.0
        conv.d.v
        push.d 260.0
        conv.d.v
        push.d 42.0
        conv.d.v
        push.d 236.0
        conv.d.v
        call.i draw_line_colour/6
        popz.v
; draw_point_colour(270, 50, 0xFFFFFF)
        push.d 16777215.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 270.0
        conv.d.v
        call.i draw_point_colour/3
        popz.v
; draw_point_colour(274, 50, 0xFFFFFF)
        push.d 16777215.0
        conv.d.v
        push.d 50.0
        conv.d.v
        push.d 274.0
        conv.d.v
        call.i draw_point_colour/3
        popz.v
; draw_set_colour(0x808080)
        push.d 8421504.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; draw_button(282, 40, 312, 64, true)
        push.b true
        conv.b.v
        push.d 64.0
        conv.d.v
        push.d 312.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 282.0
        conv.d.v
        call.i draw_button/5
        popz.v
; draw_healthbar(8, 72, 152, 82, 70, 0x303030, 0x0000FF, 0x00FF00, 0, true, true)
        push.b true
        conv.b.v
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 65280.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 3158064.0
        conv.d.v
        push.d 70.0
        conv.d.v
        push.d 82.0
        conv.d.v
        push.d 152.0
        conv.d.v
        push.d 72.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_healthbar/11
        popz.v
; draw_healthbar(160, 72, 312, 82, 30, 0x303030, 0x0000FF, 0x00FF00, 1, true, true)
        push.b true
        conv.b.v
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        push.d 65280.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 3158064.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 82.0
        conv.d.v
        push.d 312.0
        conv.d.v
        push.d 72.0
        conv.d.v
        push.d 160.0
        conv.d.v
        call.i draw_healthbar/11
        popz.v
; A textured triangle strip over the disc sprite's frame, tinted at two corners
; draw_primitive_begin_texture(5, sprite_get_texture(@spr_disc, 0))
        push.d 0.0
        conv.d.v
        pushi.e @spr_disc
        conv.i.v
        call.i sprite_get_texture/2
        push.d 5.0
        conv.d.v
        call.i draw_primitive_begin_texture/2
        popz.v
; draw_vertex_texture(8, 92, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 92.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_vertex_texture/4
        popz.v
; draw_vertex_texture_colour(72, 92, 1, 0, 0x00FFFF, 1)
        push.d 1.0
        conv.d.v
        push.d 65535.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 92.0
        conv.d.v
        push.d 72.0
        conv.d.v
        call.i draw_vertex_texture_colour/6
        popz.v
; draw_vertex_texture_colour(8, 140, 0, 1, 0xFF8000, 1)
        push.d 1.0
        conv.d.v
        push.d 16744448.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 140.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_vertex_texture_colour/6
        popz.v
; draw_vertex_texture(72, 140, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 140.0
        conv.d.v
        push.d 72.0
        conv.d.v
        call.i draw_vertex_texture/4
        popz.v
; draw_primitive_end()
        call.i draw_primitive_end/0
        popz.v
; Sprites: scaled, turned 30 degrees and tinted; the top-left quarter of the frame
; draw_sprite_ext(@spr_disc, 0, 84, 104, 0.7, 0.7, 30, 0x80FFFF, 0.9)
        push.d 0.9
        conv.d.v
        push.d 8454143.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 0.7
        conv.d.v
        push.d 0.7
        conv.d.v
        push.d 104.0
        conv.d.v
        push.d 84.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushi.e @spr_disc
        conv.i.v
        call.i draw_sprite_ext/9
        popz.v
; draw_sprite_part(@spr_disc, 0, 0, 0, 32, 32, 150, 96)
        push.d 96.0
        conv.d.v
        push.d 150.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushi.e @spr_disc
        conv.i.v
        call.i draw_sprite_part/8
        popz.v
; draw_sprite_stretched(@spr_disc, 0, 196, 100, 64, 28)
        push.d 28.0
        conv.d.v
        push.d 64.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 196.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushi.e @spr_disc
        conv.i.v
        call.i draw_sprite_stretched/6
        popz.v
; Text: the built-in font, then DejaVu Sans centred and wrapped with a gradient, then the SDF font
; draw_set_font(-1)
        push.d -1.0
        conv.d.v
        call.i draw_set_font/1
        popz.v
; draw_set_colour(0xFFFFFF)
        push.d 16777215.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; draw_text(8, 150, "Built-in font")
        push.s "Built-in font"
        conv.s.v
        push.d 150.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_text/3
        popz.v
; draw_set_font(@fnt_text)
        pushi.e @fnt_text
        conv.i.v
        call.i draw_set_font/1
        popz.v
; draw_set_halign(1)
        push.d 1.0
        conv.d.v
        call.i draw_set_halign/1
        popz.v
; draw_text_ext_colour(112, 166, "Wrapped gradient text in DejaVu Sans", 15, 200, 0x00FFFF, 0x00FFFF, 0x0000FF, 0x0000FF, 1)
        push.d 1.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 65535.0
        conv.d.v
        push.d 65535.0
        conv.d.v
        push.d 200.0
        conv.d.v
        push.d 15.0
        conv.d.v
        push.s "Wrapped gradient text in DejaVu Sans"
        conv.s.v
        push.d 166.0
        conv.d.v
        push.d 112.0
        conv.d.v
        call.i draw_text_ext_colour/10
        popz.v
; draw_set_halign(0)
        push.d 0.0
        conv.d.v
        call.i draw_set_halign/1
        popz.v
; draw_set_font(@fnt_sdf)
        pushi.e @fnt_sdf
        conv.i.v
        call.i draw_set_font/1
        popz.v
; draw_text_colour(8, 206, "SDF outline", 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1)
        push.d 1.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.s "SDF outline"
        conv.s.v
        push.d 206.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_text_colour/8
        popz.v
; draw_set_font(-1)
        push.d -1.0
        conv.d.v
        call.i draw_set_font/1
        popz.v
; A 64 x 64 surface: made once, drawn into each frame, drawn back turned 30 degrees
; if !surface_exists(self.surf) {
        push.v self.surf
        call.i surface_exists/1
        conv.v.b
        bt if_end_0
; self.surf = surface_create(64, 64)
        push.d 64.0
        conv.d.v
        push.d 64.0
        conv.d.v
        call.i surface_create/2
        pop.v.v self.surf
; }
if_end_0:
; surface_set_target(self.surf)
        push.v self.surf
        call.i surface_set_target/1
        popz.v
; draw_clear_alpha(0x402000, 1)
        push.d 1.0
        conv.d.v
        push.d 4202496.0
        conv.d.v
        call.i draw_clear_alpha/2
        popz.v
; draw_circle_colour(32, 32, 26, 0xFFFFFF, 0xFF4000, false)
        push.b false
        conv.b.v
        push.d 16728064.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 26.0
        conv.d.v
        push.d 32.0
        conv.d.v
        push.d 32.0
        conv.d.v
        call.i draw_circle_colour/6
        popz.v
; draw_set_colour(0x0000FF)
        push.d 255.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; draw_rectangle(4, 4, 59, 59, true)
        push.b true
        conv.b.v
        push.d 59.0
        conv.d.v
        push.d 59.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i draw_rectangle/5
        popz.v
; surface_reset_target()
        call.i surface_reset_target/0
        popz.v
; draw_surface_ext(self.surf, 236, 150, 1, 1, 30, 0xFFFFFF, 1)
        push.d 1.0
        conv.d.v
        push.d 16777215.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 150.0
        conv.d.v
        push.d 236.0
        conv.d.v
        push.v self.surf
        call.i draw_surface_ext/8
        popz.v
; draw_set_colour(0xFFFFFF)
        push.d 16777215.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
