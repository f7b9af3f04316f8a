; Generated from value_text.gold: each statement is the comment above its code.
; return "box named " + self.name
        push.s "box named "
        conv.s.v
        push.v self.name
        add.v.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
