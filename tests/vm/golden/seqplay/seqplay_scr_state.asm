; Generated from seqplay.gold: each statement is the comment above its code.
; let i = layer_sequence_get_instance(el)
        push.v arguments.argument0
        call.i layer_sequence_get_instance/1
        pop.v.v local.i
; return [i.headPosition, i.headDirection, i.finished, layer_sequence_is_finished(el)]
        push.v arguments.argument0
        call.i layer_sequence_is_finished/1
        pushloc.v i
        pushi.e -9
        push.v stack.finished
        pushloc.v i
        pushi.e -9
        push.v stack.headDirection
        pushloc.v i
        pushi.e -9
        push.v stack.headPosition
        call.i @@NewVXLArray@@/4
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
