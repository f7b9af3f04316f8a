; Generated from move_edges.gold: each statement is the comment above its code.
; show [self.act, self.x, self.path_index, self.path_position, self.path_speed]
        push.v self.path_speed
        push.v self.path_position
        push.v self.path_index
        push.v self.x
        push.v self.act
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
