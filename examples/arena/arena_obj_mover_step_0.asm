; Generated from arena.gold: each statement is the comment above its code.
; let ox = self.x
        push.v self.x
        pop.v.v local.ox
; let oy = self.y
        push.v self.y
        pop.v.v local.oy
; do move_and_collide(self.dx, self.dy, [asset_get_index("obj_wall"), layer_tilemap_get_id(layer_get_id("tiles"))])
        push.s "tiles"
        conv.s.v
        call.i layer_get_id/1
        call.i layer_tilemap_get_id/1
        push.s "obj_wall"
        conv.s.v
        call.i asset_get_index/1
        call.i @@NewVXLArray@@/2
        push.v self.dy
        push.v self.dx
        call.i move_and_collide/3
        popz.v
; if self.x == ox
        push.v self.x
        pushloc.v ox
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; let self.dx = 0 - self.dx
        push.d 0.0
        conv.d.v
        push.v self.dx
        sub.v.v
        pop.v.v self.dx
if_end_0:
; if self.y == oy
        push.v self.y
        pushloc.v oy
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; let self.dy = 0 - self.dy
        push.d 0.0
        conv.d.v
        push.v self.dy
        sub.v.v
        pop.v.v self.dy
if_end_1:
