; Generated from gc_roots.gold: each statement is the comment above its code.
; do variable_struct_remove(glob_fe, "fe_b")
        push.s "fe_b"
        conv.s.v
        push.v global.fe
        call.i variable_struct_remove/2
        popz.v
; do variable_struct_remove(glob_fe, "fe_c")
        push.s "fe_c"
        conv.s.v
        push.v global.fe
        call.i variable_struct_remove/2
        popz.v
; do array_push(glob_seen, name)
        push.v arguments.argument0
        push.v global.seen
        call.i array_push/2
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
