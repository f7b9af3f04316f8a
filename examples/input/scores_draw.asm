; Draw event of obj_scores: the table in the lower right quarter, names at x 180, scores ending at
; x 312, rows 12 pixels apart from y 110.
; do draw_highscore(180, 110, 312, 230)
        pushi.e 230
        conv.i.v
        pushi.e 312
        conv.i.v
        pushi.e 110
        conv.i.v
        pushi.e 180
        conv.i.v
        call.i draw_highscore/4
        popz.v
