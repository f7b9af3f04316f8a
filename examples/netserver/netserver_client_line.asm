; Generated from netserver.gold: each statement is the comment above its code.
; let r = ds_map_find_value(glob_row, s)
        push.v arguments.argument0
        push.v global.row
        call.i ds_map_find_value/2
        pop.v.v local.r
; let line = array_get(glob_lines, r) + " " + string(array_get(glob_counts, r)) + " packets"
        pushloc.v r
        push.v global.lines
        call.i array_get/2
        push.s " "
        conv.s.v
        add.v.v
        pushloc.v r
        push.v global.counts
        call.i array_get/2
        call.i string/1
        add.v.v
        push.s " packets"
        conv.s.v
        add.v.v
        pop.v.v local.line
; if gone
        push.v arguments.argument1
        conv.v.b
        bf if_end_0
; let line = line + " gone"
        pushloc.v line
        push.s " gone"
        conv.s.v
        add.v.v
        pop.v.v local.line
if_end_0:
; return line
        pushloc.v line
        ret.v
        push.s "no result"
        conv.s.v
        ret.v
