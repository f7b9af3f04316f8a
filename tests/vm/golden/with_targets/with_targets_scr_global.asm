; Generated from with_targets.gold: each statement is the comment above its code.
; with -5
        push.d -5.0
        conv.d.v
        conv.v.i
        pushenv with_end_0
with_body_0:
; show "global ran"
        push.s "global ran"
        conv.s.v
        call.i show_debug_message/1
        popz.v
with_end_0:
        popenv with_body_0
; return 0
        push.d 0.0
        conv.d.v
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
