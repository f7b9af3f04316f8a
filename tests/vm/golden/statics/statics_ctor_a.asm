; Generated from statics.gold: each statement is the comment above its code.
; static count = 0
        isstaticok
        bt static_done_0
        push.d 0.0
        conv.d.v
        pop.v.v static.count
        setstatic
static_done_0:
; let stat_count = stat_count + 1
        push.v static.count
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v static.count
; do set_static()
        call.i @@SetStatic@@/0
        popz.v
; let self.v = v
        push.v arguments.argument0
        pop.v.v self.v
; let self.made = stat_count
        push.v static.count
        pop.v.v self.made
        push.s "no result"
        conv.s.v
        ret.v
