; Generated from filenames.gold: each statement is the comment above its code.
; let name = file_find_first(mask, attr)
        push.v arguments.argument1
        push.v arguments.argument0
        call.i file_find_first/2
        pop.v.v local.name
; for i 20
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_0:
        pushloc.v i
        push.d 20.0
        conv.d.v
        set.v.v lt
        bf for_end_0
; if name != ""
        pushloc.v name
        push.s ""
        conv.s.v
        set.v.v ne
        conv.b.v
        conv.v.b
        bf if_end_1
; do array_push(glob_found, name)
        pushloc.v name
        push.v global.found
        call.i array_push/2
        popz.v
; let name = file_find_next()
        call.i file_find_next/0
        pop.v.v local.name
if_end_1:
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_0
for_end_0:
; do file_find_close()
        call.i file_find_close/0
        popz.v
; do array_sort(glob_found, True)
        push.b true
        conv.b.v
        push.v global.found
        call.i array_sort/2
        popz.v
        push.s "no result"
        conv.s.v
        ret.v
