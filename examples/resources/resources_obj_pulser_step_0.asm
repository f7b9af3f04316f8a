; Generated from resources.gold: each statement is the comment above its code.
; let self.t = self.t + 1 / 30
        push.v self.t
        push.d 1.0
        conv.d.v
        push.d 30.0
        conv.d.v
        div.v.v
        add.v.v
        pop.v.v self.t
; if self.t >= 1
        push.v self.t
        push.d 1.0
        conv.d.v
        set.v.v ge
        conv.b.v
        conv.v.b
        bf if_end_0
; let self.t = self.t - 1
        push.v self.t
        push.d 1.0
        conv.d.v
        sub.v.v
        pop.v.v self.t
if_end_0:
; let s = 1 + 2 * animcurve_channel_evaluate(self.channel, self.t)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.v self.t
        push.v self.channel
        call.i animcurve_channel_evaluate/2
        mul.v.v
        add.v.v
        pop.v.v local.s
; let self.image_xscale = s
        pushloc.v s
        pop.v.v self.image_xscale
; let self.image_yscale = s
        pushloc.v s
        pop.v.v self.image_yscale
