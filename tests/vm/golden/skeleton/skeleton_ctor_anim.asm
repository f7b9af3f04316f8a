; Generated from skeleton.gold: each statement is the comment above its code.
; do skeleton_animation_get()
        call.i skeleton_animation_get/0
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
