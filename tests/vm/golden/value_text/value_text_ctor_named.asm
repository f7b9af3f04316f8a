; Generated from value_text.gold: each statement is the comment above its code.
; let self.name = n
        push.v arguments.argument0
        pop.v.v self.name
; let self.toString = method(self, scr_named_text)
        push.i @scr_named_text
        conv.i.v
        pushloc.v self
        call.i method/2
        pop.v.v self.toString
        push.s "no result"
        conv.s.v
        ret.v
