; Generated from alarmvals.gold: each statement is the comment above its code.
; show ["step", glob_f, glob_n == glob_f, bltn_delta_time > 0, glob_k.alarm[3], glob_k.alarm[4], glob_k.alarm[5]]
        push.v global.k
        pushi.e -9
        push.d 5.0
        conv.d.v
        conv.v.i
        push.v stack.alarm[]
        push.v global.k
        pushi.e -9
        push.d 4.0
        conv.d.v
        conv.v.i
        push.v stack.alarm[]
        push.v global.k
        pushi.e -9
        push.d 3.0
        conv.d.v
        conv.v.i
        push.v stack.alarm[]
        pushbltn.v delta_time
        push.d 0.0
        conv.d.v
        set.v.v gt
        conv.b.v
        push.v global.n
        push.v global.f
        set.v.v eq
        conv.b.v
        push.v global.f
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; if glob_f == 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_0:
