; Generated from statics.gold: each statement is the comment above its code.
; static label = "b"
        isstaticok
        bt static_done_0
        push.s "b"
        conv.s.v
        pop.v.v static.label
        setstatic
static_done_0:
; do copy_static(ctor_a)
        push.i @ctor_a
        conv.i.v
        call.i @@CopyStatic@@/1
        popz.v
; do set_static()
        call.i @@SetStatic@@/0
        popz.v
; let self.w = v
        push.v arguments.argument0
        pop.v.v self.w
; let self.seen = [self.label, self.count]
        push.v self.count
        push.v self.label
        call.i @@NewVXLArray@@/2
        pop.v.v self.seen
        push.s "no result"
        conv.s.v
        ret.v
