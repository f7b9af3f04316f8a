; The text demo's draw event: the built-in font, a font the writer rendered (gradient, alignments,
; wrapping, a turned line) and an SDF font with an outline and a soft drop shadow. Each call is
; the comment above its code.
; draw_set_font(-1): the built-in font
        push.d -1.0
        conv.d.v
        call.i draw_set_font/1
        popz.v
; draw_text(8, 6, "Built-in font: 0123456789 !?#&")
        push.s "Built-in font: 0123456789 !?#&"
        conv.s.v
        push.d 6.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_text/3
        popz.v
; draw_set_font(fnt_text): DejaVu Sans as the writer rendered it onto a page
        pushi.e @fnt_text
        conv.i.v
        call.i draw_set_font/1
        popz.v
; draw_text_colour(8, 26, "Gradient text, drawn from a page", 255, 65535, 65535, 255, 1): a red-to-yellow gradient across the line
        push.d 1.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.d 65535.0
        conv.d.v
        push.d 65535.0
        conv.d.v
        push.d 255.0
        conv.d.v
        push.s "Gradient text, drawn from a page"
        conv.s.v
        push.d 26.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_text_colour/8
        popz.v
; draw_set_halign(1): centred on x = 80, over two lines
        push.d 1.0
        conv.d.v
        call.i draw_set_halign/1
        popz.v
; draw_text(80, 50, "Centred text\nover two lines")
        push.s "Centred text\nover two lines"
        conv.s.v
        push.d 50.0
        conv.d.v
        push.d 80.0
        conv.d.v
        call.i draw_text/3
        popz.v
; draw_set_halign(2): right-aligned on x = 312
        push.d 2.0
        conv.d.v
        call.i draw_set_halign/1
        popz.v
; draw_text(312, 50, "Right-aligned")
        push.s "Right-aligned"
        conv.s.v
        push.d 50.0
        conv.d.v
        push.d 312.0
        conv.d.v
        call.i draw_text/3
        popz.v
; draw_set_halign(0)
        push.d 0.0
        conv.d.v
        call.i draw_set_halign/1
        popz.v
; draw_text_ext(176, 74, "Words wrap at the width they are given.", -1, 130): wrapped at 130 pixels
        push.d 130.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.s "Words wrap at the width they are given."
        conv.s.v
        push.d 74.0
        conv.d.v
        push.d 176.0
        conv.d.v
        call.i draw_text_ext/5
        popz.v
; draw_text_transformed(296, 232, "Turned", 1, 1, 90): turned a quarter counter-clockwise, reading upwards
        push.d 90.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "Turned"
        conv.s.v
        push.d 232.0
        conv.d.v
        push.d 296.0
        conv.d.v
        call.i draw_text_transformed/6
        popz.v
; draw_set_font(fnt_sdf): distance-field glyphs with an outline and a drop shadow
        pushi.e @fnt_sdf
        conv.i.v
        call.i draw_set_font/1
        popz.v
; draw_text_transformed(8, 122, "SDF text", 1.75, 1.75, 0): enlarged
        push.d 0.0
        conv.d.v
        push.d 1.75
        conv.d.v
        push.d 1.75
        conv.d.v
        push.s "SDF text"
        conv.s.v
        push.d 122.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_text_transformed/6
        popz.v
; draw_text(8, 184, "sharp at any size"): at their own size
        push.s "sharp at any size"
        conv.s.v
        push.d 184.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_text/3
        popz.v
