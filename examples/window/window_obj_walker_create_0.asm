; Generated from window.gold: each statement is the comment above its code.
; show "walker animation " + skeleton_animation_get()
        push.s "walker animation "
        conv.s.v
        call.i skeleton_animation_get/0
        add.v.v
        call.i show_debug_message/1
        popz.v
; do skeleton_animation_set("jump")
        push.s "jump"
        conv.s.v
        call.i skeleton_animation_set/1
        popz.v
; show "walker animation " + skeleton_animation_get()
        push.s "walker animation "
        conv.s.v
        call.i skeleton_animation_get/0
        add.v.v
        call.i show_debug_message/1
        popz.v
