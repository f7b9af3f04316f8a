; Generated from netserver.gold: each statement is the comment above its code.
; do draw_set_colour(16777215)
        push.d 16777215.0
        conv.d.v
        call.i draw_set_colour/1
        popz.v
; do draw_text(8, 8, "netserver")
        push.s "netserver"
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
; let line = array_get(glob_lines, i)
        pushloc.v i
        push.v global.lines
        call.i array_get/2
        pop.v.v local.line
; if array_get(glob_counts, i) >= 0
        pushloc.v i
        push.v global.counts
        call.i array_get/2
        push.d 0.0
        conv.d.v
        set.v.v ge
        conv.b.v
        conv.v.b
        bf if_end_1
; let line = line + " " + string(array_get(glob_counts, i)) + " packets"
        pushloc.v line
        push.s " "
        conv.s.v
        add.v.v
        pushloc.v i
        push.v global.counts
        call.i array_get/2
        call.i string/1
        add.v.v
        push.s " packets"
        conv.s.v
        add.v.v
        pop.v.v local.line
if_end_1:
; do draw_text(8, 32 + i * 20, line)
        pushloc.v line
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
; if glob_left == glob_quit
        push.v global.left
        push.v global.quit
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; do game_end()
        call.i game_end/0
        popz.v
if_end_2:
