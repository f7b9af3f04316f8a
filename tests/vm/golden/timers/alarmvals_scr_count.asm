; Generated from alarmvals.gold: each statement is the comment above its code.
; let glob_n = glob_n + 1
        push.v global.n
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.n
        push.s "no result"
        conv.s.v
        ret.v
