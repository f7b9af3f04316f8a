; Generated from resources.gold: each statement is the comment above its code.
; do draw_path(self.route, 0, 0, True)
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v self.route
        call.i draw_path/4
        popz.v
; do draw_self()
        call.i draw_self/0
        popz.v
