; Generated from scripts.gold: each statement is the comment above its code.
; return [scr_built(9), bltn_argument_count, bltn_argument0]
        pushbltn.v argument0
        pushbltn.v argument_count
        push.d 9.0
        conv.d.v
        call.i scr_built/1
        call.i @@NewVXLArray@@/3
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
