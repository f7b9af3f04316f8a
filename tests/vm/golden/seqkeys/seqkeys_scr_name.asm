; Generated from seqkeys.gold: each statement is the comment above its code.
; if n.instanceID == -4
        push.v arguments.argument0
        pushi.e -9
        push.v stack.instanceID
        push.d -4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; return "none"
        push.s "none"
        conv.s.v
        ret.v
if_end_0:
; return object_get_name(n.instanceID.object_index)
        push.v arguments.argument0
        pushi.e -9
        push.v stack.instanceID
        pushi.e -9
        push.v stack.object_index
        call.i object_get_name/1
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
