; Generated from alarmvals.gold: each statement is the comment above its code.
; show ["alarm 4", glob_f]
        push.v global.f
        push.s "alarm 4"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; set glob_k.alarm[4] = 0
        push.d 0.0
        conv.d.v
        push.v global.k
        pushi.e -9
        push.d 4.0
        conv.d.v
        conv.v.i
        pop.v.v stack.alarm[]
