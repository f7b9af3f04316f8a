; Generated from debug_view_values.gold: each statement is the comment above its code.
; let glob_frames = glob_frames + 1
        push.v global.frames
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frames
; if glob_frames == 4
        push.v global.frames
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show [glob_frames, self.hp, self.num]
        push.v self.num
        push.v self.hp
        push.v global.frames
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_0:
