; Generated from resources.gold: each statement is the comment above its code.
; let self.t = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.t
; let self.channel = animcurve_get_channel(asset_get_index("ac_pulse"), "scale")
        push.s "scale"
        conv.s.v
        push.s "ac_pulse"
        conv.s.v
        call.i asset_get_index/1
        call.i animcurve_get_channel/2
        pop.v.v self.channel
