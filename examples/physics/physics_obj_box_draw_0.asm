; Generated from physics.gold: each statement is the comment above its code.
; do draw_self()
        call.i draw_self/0
        popz.v
; do draw_text(self.x - 6, self.y - 24, string(self.hits))
        push.v self.hits
        call.i string/1
        push.v self.y
        push.d 24.0
        conv.d.v
        sub.v.v
        push.v self.x
        push.d 6.0
        conv.d.v
        sub.v.v
        call.i draw_text/3
        popz.v
