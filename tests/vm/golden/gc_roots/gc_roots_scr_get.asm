; Generated from gc_roots.gold: each statement is the comment above its code.
; return self.v
        push.v self.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
