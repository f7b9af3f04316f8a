; Generated from bufasync.gold: each statement is the comment above its code.
; let id = ds_map_find_value(bltn_async_load, "id")
        push.s "id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.id
; let st = ds_map_find_value(bltn_async_load, "status")
        push.s "status"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.st
; if id == glob_s1
        pushloc.v id
        push.v global.s1
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do array_push(glob_results, ["save a.sav", st, ds_map_find_value(bltn_async_load, "error")])
        push.s "error"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pushloc.v st
        push.s "save a.sav"
        conv.s.v
        call.i @@NewVXLArray@@/3
        push.v global.results
        call.i array_push/2
        popz.v
if_end_0:
; if id == glob_g
        pushloc.v id
        push.v global.g
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do array_push(glob_results, ["group save1", st])
        pushloc.v st
        push.s "group save1"
        conv.s.v
        call.i @@NewVXLArray@@/2
        push.v global.results
        call.i array_push/2
        popz.v
if_end_1:
; if glob_phase == 1
        push.v global.phase
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; if id == glob_l1
        pushloc.v id
        push.v global.l1
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; do array_push(glob_results, ["load default/a.sav", st, buffer_get_size(glob_b1), buffer_peek(glob_b1, 0, 13)])
        push.d 13.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.v global.b1
        call.i buffer_peek/3
        push.v global.b1
        call.i buffer_get_size/1
        pushloc.v st
        push.s "load default/a.sav"
        conv.s.v
        call.i @@NewVXLArray@@/4
        push.v global.results
        call.i array_push/2
        popz.v
if_end_3:
; if id == glob_l2
        pushloc.v id
        push.v global.l2
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; do array_push(glob_results, ["load save1/y.sav by its plain name", st, buffer_peek(glob_b2, 1, 1), buffer_peek(glob_b2, 2, 1), buffer_get_used_size(glob_b2)])
        push.v global.b2
        call.i buffer_get_used_size/1
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.v global.b2
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v global.b2
        call.i buffer_peek/3
        pushloc.v st
        push.s "load save1/y.sav by its plain name"
        conv.s.v
        call.i @@NewVXLArray@@/5
        push.v global.results
        call.i array_push/2
        popz.v
if_end_4:
; if id == glob_l3
        pushloc.v id
        push.v global.l3
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_5
; do array_push(glob_results, ["load of a missing file", st])
        pushloc.v st
        push.s "load of a missing file"
        conv.s.v
        call.i @@NewVXLArray@@/2
        push.v global.results
        call.i array_push/2
        popz.v
if_end_5:
if_end_2:
