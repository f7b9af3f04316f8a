; The drawing demo's create event: no surface yet, and the SDF font gets a red outline.
; self.surf = -1
        push.d -1.0
        conv.d.v
        pop.v.v self.surf
; font_enable_effects(fnt_sdf, true, {outlineEnable: true, outlineDistance: 2, outlineColour: 0x0000FF})
        push.d 255.0
        conv.d.v
        push.s "outlineColour"
        conv.s.v
        push.d 2.0
        conv.d.v
        push.s "outlineDistance"
        conv.s.v
        push.b true
        conv.b.v
        push.s "outlineEnable"
        conv.s.v
        call.i @@NewObject@@/6
        push.b true
        conv.b.v
        pushi.e @fnt_sdf
        conv.i.v
        call.i font_enable_effects/3
        popz.v
