; Generated from netclient.gold: each statement is the comment above its code.
; do draw_set_colour(16777215)
        push.d 16777215.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; do draw_text(8, 8, "netclient")
        push.s "netclient"
        conv.s.v
        push.d 8.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i draw_text/3
        popz.v
; for i array_length(glob_lines)
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_0:
        pushloc.v i
        push.v global.lines
        call.i array_length/1
        set.v.v lt
        bf for_end_0
; do draw_text(8, 32 + i * 20, array_get(glob_lines, i))
        pushloc.v i
        push.v global.lines
        call.i array_get/2
        push.d 32.0
        conv.d.v
        pushloc.v i
        push.d 20.0
        conv.d.v
        mul.v.v
        add.v.v
        push.d 8.0
        conv.d.v
        call.i draw_text/3
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_0
for_end_0:
