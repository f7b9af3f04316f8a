; Create event of obj_scores: a fresh high-score table with two entries. Each statement is the
; comment above its code.
; do highscore_clear()
        call.i highscore_clear/0
        popz.v
; do highscore_add("ann", 300)
        pushi.e 300
        conv.i.v
        push.s "ann"
        conv.s.v
        call.i highscore_add/2
        popz.v
; do highscore_add("bo", 120)
        pushi.e 120
        conv.i.v
        push.s "bo"
        conv.s.v
        call.i highscore_add/2
        popz.v
