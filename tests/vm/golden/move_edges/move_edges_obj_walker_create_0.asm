; Generated from move_edges.gold: each statement is the comment above its code.
; let self.act = glob_act
        push.v global.act
        pop.v.v self.act
; do path_start(asset_get_index("pth_line"), 4, glob_act, True)
        push.b true
        conv.b.v
        push.v global.act
        push.d 4.0
        conv.d.v
        push.s "pth_line"
        conv.s.v
        call.i asset_get_index/1
        call.i path_start/4
        popz.v
