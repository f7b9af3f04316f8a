; Anti-aliased edges for both kinds of vector sprite:
; draw_enable_swf_aa(true); draw_enable_svg_aa(true)
        push.b true
        conv.b.v
        call.i draw_enable_swf_aa/1
        popz.v
        push.b true
        conv.b.v
        call.i draw_enable_svg_aa/1
        popz.v
