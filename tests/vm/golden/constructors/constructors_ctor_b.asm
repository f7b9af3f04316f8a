; Generated from constructors.gold: each statement is the comment above its code.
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
        push.s "no result"
        conv.s.v
        ret.v
