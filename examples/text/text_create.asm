; The SDF font's effects: a red outline two pixels out and a soft blue drop shadow three pixels right
; and down. Each statement is the comment above its code.
; font_enable_effects(fnt_sdf, true, {outlineEnable: true, outlineDistance: 2, outlineColour: 0x0000FF,
;                                     dropShadowEnable: true, dropShadowSoftness: 6,
;                                     dropShadowOffsetX: 3, dropShadowOffsetY: 3, dropShadowColour: 0xFF8000})
        push.d 16744448.0
        conv.d.v
        push.s "dropShadowColour"
        conv.s.v
        push.d 3.0
        conv.d.v
        push.s "dropShadowOffsetY"
        conv.s.v
        push.d 3.0
        conv.d.v
        push.s "dropShadowOffsetX"
        conv.s.v
        push.d 6.0
        conv.d.v
        push.s "dropShadowSoftness"
        conv.s.v
        push.b true
        conv.b.v
        push.s "dropShadowEnable"
        conv.s.v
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
        call.i @@NewObject@@/16
        push.b true
        conv.b.v
        pushi.e @fnt_sdf
        conv.i.v
        call.i font_enable_effects/3
        popz.v
