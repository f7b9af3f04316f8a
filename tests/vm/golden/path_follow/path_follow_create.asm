; Generated from path_follow.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"paths": [{"name": "pth_line", "closed": false, "points": [[0, 0], [10, 0]]}]}}
; pth_line runs (0,0) to (10,0), 10 long
; a relative start at (20, 20) with end action continue, turned by 90 degrees and scaled by 2: the
; instance climbs 4 a frame (0.2 of the path), and at the end the start moves on by the turned,
; scaled path (20 up) so that it keeps climbing; the path position is clamped to 0..1
; let self.x = 20
        push.d 20.0
        conv.d.v
        pop.v.v self.x
; let self.y = 20
        push.d 20.0
        conv.d.v
        pop.v.v self.y
; do path_start(asset_get_index("pth_line"), 4, 2, False)
        push.b false
        conv.b.v
        push.d 2.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.s "pth_line"
        conv.s.v
        call.i asset_get_index/1
        call.i path_start/4
        popz.v
; let self.path_orientation = 90
        push.d 90.0
        conv.d.v
        pop.v.v self.path_orientation
; let self.path_scale = 2
        push.d 2.0
        conv.d.v
        pop.v.v self.path_scale
; let self.path_position = 1.5
        push.d 1.5
        conv.d.v
        pop.v.v self.path_position
; show [self.path_position, self.x, self.y]
        push.v self.y
        push.v self.x
        push.v self.path_position
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let self.path_position = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.path_position
; let glob_n = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.n
; the path leaves the direction it moves in with zero speeds
