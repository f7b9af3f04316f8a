; Generated from with_targets.gold: each statement is the comment above its code.
; withv list
        push.v arguments.argument0
        pushi.e -9
        pushenv with_end_0
with_body_0:
; show "array ran"
        push.s "array ran"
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
