; Generated from arena.gold: each statement is the comment above its code.
; obj_control: every step, the instances wholly outside the view are deactivated and those inside brought back
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
; a mover slides along the walls and the crates of the tile layer; a step that moves it nowhere on an axis turns it round on that axis
; the guard walks the patrol path (path 0) round and round
; the chaser (origin at its centre) plans a route round the walls and the crates on a grid of 16-pixel cells into
; path 1 and follows it
