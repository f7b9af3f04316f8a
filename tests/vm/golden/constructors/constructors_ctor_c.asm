; Generated from constructors.gold: each statement is the comment above its code.
; do copy_static(ctor_b)
        push.i @ctor_b
        conv.i.v
        call.i @@CopyStatic@@/1
        popz.v
; do set_static()
        call.i @@SetStatic@@/0
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
