; Generated from constructors.gold: each statement is the comment above its code.
; do set_static()
        call.i @@SetStatic@@/0
        popz.v
; let self.v = v
        push.v arguments.argument0
        pop.v.v self.v
        push.s "no result"
        conv.s.v
        ret.v
