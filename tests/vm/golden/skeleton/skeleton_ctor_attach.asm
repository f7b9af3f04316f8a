; Generated from skeleton.gold: each statement is the comment above its code.
; do skeleton_attachment_create("a", 0, 0, 0, 0, 1, 1, 0)
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "a"
        conv.s.v
        call.i skeleton_attachment_create/8
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
