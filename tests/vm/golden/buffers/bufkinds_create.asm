; Generated from bufkinds.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; the kinds of the values the buffer calls answer: reads and peeks by value type (int32, int64, real,
; string), the reals of a fast buffer, the presets of failed calls, references, pointers and bools
; let b = buffer_create(64, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 64.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.b
; for i 13
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_0:
        pushloc.v i
        push.d 13.0
        conv.d.v
        set.v.v lt
        bf for_end_0
; do buffer_write(b, i + 1, 1)
        push.d 1.0
        conv.d.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pushloc.v b
        call.i buffer_write/3
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_0
for_end_0:
; do buffer_seek(b, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v b
        call.i buffer_seek/3
        popz.v
; let r = []
        call.i @@NewVXLArray@@/0
        pop.v.v local.r
; for i 13
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_1:
        pushloc.v i
        push.d 13.0
        conv.d.v
        set.v.v lt
        bf for_end_1
; do array_push(r, typeof(buffer_read(b, i + 1)))
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pushloc.v b
        call.i buffer_read/2
        call.i typeof/1
        pushloc.v r
        call.i array_push/2
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_1
for_end_1:
; show r
        pushloc.v r
        call.i show_debug_message/1
        popz.v
; let p = []
        call.i @@NewVXLArray@@/0
        pop.v.v local.p
; for i 13
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_2:
        pushloc.v i
        push.d 13.0
        conv.d.v
        set.v.v lt
        bf for_end_2
; do array_push(p, typeof(buffer_peek(b, 0, i + 1)))
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        push.d 0.0
        conv.d.v
        pushloc.v b
        call.i buffer_peek/3
        call.i typeof/1
        pushloc.v p
        call.i array_push/2
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_2
for_end_2:
; show p
        pushloc.v p
        call.i show_debug_message/1
        popz.v
; let f = buffer_create(4, 3, 1)
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.f
; do buffer_write(f, 1, 9)
        push.d 9.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v f
        call.i buffer_write/3
        popz.v
; do buffer_seek(f, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i buffer_seek/3
        popz.v
; show [typeof(buffer_read(f, 1)), typeof(buffer_peek(f, 0, 1)), typeof(buffer_read(f, 5)), typeof(buffer_peek(f, 0, 5)), typeof(buffer_read(f, 1))]
        push.d 1.0
        conv.d.v
        pushloc.v f
        call.i buffer_read/2
        call.i typeof/1
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i buffer_peek/3
        call.i typeof/1
        push.d 5.0
        conv.d.v
        pushloc.v f
        call.i buffer_read/2
        call.i typeof/1
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i buffer_peek/3
        call.i typeof/1
        push.d 1.0
        conv.d.v
        pushloc.v f
        call.i buffer_read/2
        call.i typeof/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [typeof(buffer_peek(b, 100, 1)), typeof(buffer_peek(b, 0, 99)), typeof(buffer_read(b, 99))]
        push.d 99.0
        conv.d.v
        pushloc.v b
        call.i buffer_read/2
        call.i typeof/1
        push.d 99.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v b
        call.i buffer_peek/3
        call.i typeof/1
        push.d 1.0
        conv.d.v
        push.d 100.0
        conv.d.v
        pushloc.v b
        call.i buffer_peek/3
        call.i typeof/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [typeof(buffer_get_size(b)), typeof(buffer_tell(b)), typeof(buffer_seek(b, 0, 0)), typeof(buffer_write(b, 1, 1)), typeof(buffer_get_type(b)), typeof(buffer_exists(b)), typeof(buffer_crc32(b, 0, 1)), typeof(buffer_sizeof(1))]
        push.d 1.0
        conv.d.v
        call.i buffer_sizeof/1
        call.i typeof/1
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v b
        call.i buffer_crc32/3
        call.i typeof/1
        pushloc.v b
        call.i buffer_exists/1
        call.i typeof/1
        pushloc.v b
        call.i buffer_get_type/1
        call.i typeof/1
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v b
        call.i buffer_write/3
        call.i typeof/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v b
        call.i buffer_seek/3
        call.i typeof/1
        pushloc.v b
        call.i buffer_tell/1
        call.i typeof/1
        pushloc.v b
        call.i buffer_get_size/1
        call.i typeof/1
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; show [typeof(buffer_create(1, 0, 1)), typeof(buffer_load("nope")), typeof(buffer_base64_decode("")), typeof(buffer_compress(f, 0, 0)), typeof(buffer_save(b, "k/x")), typeof(buffer_get_address(b))]
        pushloc.v b
        call.i buffer_get_address/1
        call.i typeof/1
        push.s "k/x"
        conv.s.v
        pushloc.v b
        call.i buffer_save/2
        call.i typeof/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i buffer_compress/3
        call.i typeof/1
        push.s ""
        conv.s.v
        call.i buffer_base64_decode/1
        call.i typeof/1
        push.s "nope"
        conv.s.v
        call.i buffer_load/1
        call.i typeof/1
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i buffer_create/3
        call.i typeof/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show typeof(buffer_md5(buffer_create(0, 1, 1), 0, 1))
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i buffer_create/3
        call.i buffer_md5/3
        call.i typeof/1
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
