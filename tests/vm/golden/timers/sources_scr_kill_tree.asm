; Generated from sources.gold: each statement is the comment above its code.
; a child's callback destroys its parent's tree: both go at once, neither fires again
; show ["kill tree", glob_f]
        push.v global.f
        push.s "kill tree"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do time_source_destroy(glob_kp, True)
        push.b true
        conv.b.v
        push.v global.kp
        call.i time_source_destroy/2
        popz.v
; show [time_source_exists(glob_kp), time_source_exists(glob_kc)]
        push.v global.kc
        call.i time_source_exists/1
        push.v global.kp
        call.i time_source_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
