; Generated from path_follow.gold: each statement is the comment above its code.
; let glob_n = glob_n + 1
        push.v global.n
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.n
; show [self.x, self.y, self.path_position, self.direction, self.speed, self.hspeed, self.vspeed]
        push.v self.vspeed
        push.v self.hspeed
        push.v self.speed
        push.v self.direction
        push.v self.path_position
        push.v self.y
        push.v self.x
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; if glob_n == 8
        push.v global.n
        push.d 8.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_0:
