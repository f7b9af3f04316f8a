; Global pinch in and pinch out gesture events of obj_square: the square scales with the fingers.
; Each statement is the comment above its code.
; let s = ds_map_find_value(event_data, "relativescale")
        push.s "relativescale"
        conv.s.v
        pushbltn.v event_data
        call.i ds_map_find_value/2
        pop.v.v local.s
; self.image_xscale = self.image_xscale * s
        push.v self.image_xscale
        push.v local.s
        mul.v.v
        pop.v.v self.image_xscale
; self.image_yscale = self.image_yscale * s
        push.v self.image_yscale
        push.v local.s
        mul.v.v
        pop.v.v self.image_yscale
