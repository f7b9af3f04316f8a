; Generated from buffers.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; types, alignment and the table: the first buffer is index 0
; let a = buffer_create(16, 3, 512)
        push.d 512.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 16.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.a
; show [buffer_exists(a), buffer_get_type(a), buffer_get_alignment(a), buffer_get_size(a), buffer_get_used_size(a), buffer_tell(a)]
        pushloc.v a
        call.i buffer_tell/1
        pushloc.v a
        call.i buffer_get_used_size/1
        pushloc.v a
        call.i buffer_get_size/1
        pushloc.v a
        call.i buffer_get_alignment/1
        pushloc.v a
        call.i buffer_get_type/1
        pushloc.v a
        call.i buffer_exists/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; try buffer_create(16, 9, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 9.0
        conv.d.v
        push.d 16.0
        conv.d.v
        call.i buffer_create/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_0
try_catch_0:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_0:
; try buffer_create(-1, 0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i buffer_create/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_1
try_catch_1:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_1:
; try buffer_create(8, 0, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i buffer_create/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_2
try_catch_2:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_2:
; try buffer_create(8, 0, 1025)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1025.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i buffer_create/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_3
try_catch_3:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_3:
; show [buffer_get_alignment(buffer_create(8, 0, 3)), buffer_get_alignment(buffer_create(8, 0, 1024))]
        push.d 1024.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i buffer_create/3
        call.i buffer_get_alignment/1
        push.d 3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i buffer_create/3
        call.i buffer_get_alignment/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show [buffer_sizeof(1), buffer_sizeof(5), buffer_sizeof(7), buffer_sizeof(9), buffer_sizeof(10), buffer_sizeof(11), buffer_sizeof(12), buffer_sizeof(13), buffer_sizeof(99)]
        push.d 99.0
        conv.d.v
        call.i buffer_sizeof/1
        push.d 13.0
        conv.d.v
        call.i buffer_sizeof/1
        push.d 12.0
        conv.d.v
        call.i buffer_sizeof/1
        push.d 11.0
        conv.d.v
        call.i buffer_sizeof/1
        push.d 10.0
        conv.d.v
        call.i buffer_sizeof/1
        push.d 9.0
        conv.d.v
        call.i buffer_sizeof/1
        push.d 7.0
        conv.d.v
        call.i buffer_sizeof/1
        push.d 5.0
        conv.d.v
        call.i buffer_sizeof/1
        push.d 1.0
        conv.d.v
        call.i buffer_sizeof/1
        call.i @@NewVXLArray@@/9
        call.i show_debug_message/1
        popz.v
; fixed: the third 32-bit write does not fit
; let f = buffer_create(8, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.f
; show buffer_write(f, 5, 1)
        push.d 1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v f
        call.i buffer_write/3
        call.i show_debug_message/1
        popz.v
; show buffer_write(f, 5, 2)
        push.d 2.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v f
        call.i buffer_write/3
        call.i show_debug_message/1
        popz.v
; show buffer_write(f, 5, 3)
        push.d 3.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v f
        call.i buffer_write/3
        call.i show_debug_message/1
        popz.v
; show buffer_tell(f)
        pushloc.v f
        call.i buffer_tell/1
        call.i show_debug_message/1
        popz.v
; try buffer_read(f, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v f
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_4
try_catch_4:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_4:
; do buffer_seek(f, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i buffer_seek/3
        popz.v
; show buffer_read(f, 5)
        push.d 5.0
        conv.d.v
        pushloc.v f
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
; do buffer_seek(f, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i buffer_seek/3
        popz.v
; show buffer_write(f, 99, 1)
        push.d 1.0
        conv.d.v
        push.d 99.0
        conv.d.v
        pushloc.v f
        call.i buffer_write/3
        call.i show_debug_message/1
        popz.v
; show buffer_tell(f)
        pushloc.v f
        call.i buffer_tell/1
        call.i show_debug_message/1
        popz.v
; try buffer_write(f, 1, undefined)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i scr_undef/0
        push.d 1.0
        conv.d.v
        pushloc.v f
        call.i buffer_write/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_5
try_catch_5:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_5:
; alignment 4: the 32-bit value lands at 4
; let g = buffer_create(8, 0, 4)
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.g
; do buffer_write(g, 1, 9)
        push.d 9.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v g
        call.i buffer_write/3
        popz.v
; do buffer_write(g, 6, -2)
        push.d -2.0
        conv.d.v
        push.d 6.0
        conv.d.v
        pushloc.v g
        call.i buffer_write/3
        popz.v
; show [buffer_tell(g), buffer_get_used_size(g), buffer_peek(g, 4, 6), buffer_peek(g, 0, 1)]
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i buffer_peek/3
        push.d 6.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v g
        call.i buffer_peek/3
        pushloc.v g
        call.i buffer_get_used_size/1
        pushloc.v g
        call.i buffer_tell/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; grow: doubling from 0 (4, then 8)
; let gr = buffer_create(0, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.gr
; do buffer_write(gr, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v gr
        call.i buffer_write/3
        popz.v
; show buffer_get_size(gr)
        pushloc.v gr
        call.i buffer_get_size/1
        call.i show_debug_message/1
        popz.v
; do buffer_write(gr, 9, 1.5)
        push.d 1.5
        conv.d.v
        push.d 9.0
        conv.d.v
        pushloc.v gr
        call.i buffer_write/3
        popz.v
; show [buffer_get_size(gr), buffer_get_used_size(gr)]
        pushloc.v gr
        call.i buffer_get_used_size/1
        pushloc.v gr
        call.i buffer_get_size/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let gr2 = buffer_create(0, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.gr2
; do buffer_write(gr2, 9, 2)
        push.d 2.0
        conv.d.v
        push.d 9.0
        conv.d.v
        pushloc.v gr2
        call.i buffer_write/3
        popz.v
; show buffer_get_size(gr2)
        pushloc.v gr2
        call.i buffer_get_size/1
        call.i show_debug_message/1
        popz.v
; let gr3 = buffer_create(4, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.gr3
; do buffer_write(gr3, 13, "hello")
        push.s "hello"
        conv.s.v
        push.d 13.0
        conv.d.v
        pushloc.v gr3
        call.i buffer_write/3
        popz.v
; show [buffer_get_size(gr3), buffer_get_used_size(gr3)]
        pushloc.v gr3
        call.i buffer_get_used_size/1
        pushloc.v gr3
        call.i buffer_get_size/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; wrap of size 6: the fourth 16-bit value lands at 0
; let w = buffer_create(6, 2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 6.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.w
; do buffer_write(w, 3, 1)
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v w
        call.i buffer_write/3
        popz.v
; do buffer_write(w, 3, 2)
        push.d 2.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v w
        call.i buffer_write/3
        popz.v
; do buffer_write(w, 3, 3)
        push.d 3.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v w
        call.i buffer_write/3
        popz.v
; show buffer_tell(w)
        pushloc.v w
        call.i buffer_tell/1
        call.i show_debug_message/1
        popz.v
; show buffer_write(w, 3, 4)
        push.d 4.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v w
        call.i buffer_write/3
        call.i show_debug_message/1
        popz.v
; show [buffer_tell(w), buffer_peek(w, 0, 3)]
        push.d 3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v w
        call.i buffer_peek/3
        pushloc.v w
        call.i buffer_tell/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; show [buffer_peek(w, 6, 3), buffer_peek(w, 8, 3), buffer_get_used_size(w)]
        pushloc.v w
        call.i buffer_get_used_size/1
        push.d 3.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v w
        call.i buffer_peek/3
        push.d 3.0
        conv.d.v
        push.d 6.0
        conv.d.v
        pushloc.v w
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; wrap with alignment 4 and size 10: the phase carries across the end
; let wa = buffer_create(10, 2, 4)
        push.d 4.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.wa
; do buffer_write(wa, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v wa
        call.i buffer_write/3
        popz.v
; do buffer_write(wa, 5, 286331153)
        push.d 286331153.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v wa
        call.i buffer_write/3
        popz.v
; show buffer_tell(wa)
        pushloc.v wa
        call.i buffer_tell/1
        call.i show_debug_message/1
        popz.v
; do buffer_write(wa, 5, 572662306)
        push.d 572662306.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v wa
        call.i buffer_write/3
        popz.v
; show buffer_tell(wa)
        pushloc.v wa
        call.i buffer_tell/1
        call.i show_debug_message/1
        popz.v
; do buffer_write(wa, 5, 858993459)
        push.d 858993459.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v wa
        call.i buffer_write/3
        popz.v
; show [buffer_tell(wa), buffer_peek(wa, 0, 1), buffer_peek(wa, 2, 1)]
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v wa
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v wa
        call.i buffer_peek/3
        pushloc.v wa
        call.i buffer_tell/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; value encodings
; let v = buffer_create(64, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 64.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.v
; do buffer_write(v, 5, 4294967295)
        push.d 4294967295.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v v
        call.i buffer_write/3
        popz.v
; do buffer_write(v, 6, -1)
        push.d -1.0
        conv.d.v
        push.d 6.0
        conv.d.v
        pushloc.v v
        call.i buffer_write/3
        popz.v
; do buffer_write(v, 7, 1)
        push.d 1.0
        conv.d.v
        push.d 7.0
        conv.d.v
        pushloc.v v
        call.i buffer_write/3
        popz.v
; do buffer_write(v, 2, 200)
        push.d 200.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v v
        call.i buffer_write/3
        popz.v
; do buffer_write(v, 10, 5)
        push.d 5.0
        conv.d.v
        push.d 10.0
        conv.d.v
        pushloc.v v
        call.i buffer_write/3
        popz.v
; do buffer_write(v, 11, "ab")
        push.s "ab"
        conv.s.v
        push.d 11.0
        conv.d.v
        pushloc.v v
        call.i buffer_write/3
        popz.v
; do buffer_write(v, 13, "cd")
        push.s "cd"
        conv.s.v
        push.d 13.0
        conv.d.v
        pushloc.v v
        call.i buffer_write/3
        popz.v
; do buffer_write(v, 12, i64(-2))
        push.l -2
        conv.l.v
        push.d 12.0
        conv.d.v
        pushloc.v v
        call.i buffer_write/3
        popz.v
; do buffer_write(v, 8, 0.1)
        push.d 0.1
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v v
        call.i buffer_write/3
        popz.v
; do buffer_write(v, 4, 40000)
        push.d 40000.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v v
        call.i buffer_write/3
        popz.v
; show buffer_tell(v)
        pushloc.v v
        call.i buffer_tell/1
        call.i show_debug_message/1
        popz.v
; do buffer_seek(v, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v v
        call.i buffer_seek/3
        popz.v
; show buffer_read(v, 5)
        push.d 5.0
        conv.d.v
        pushloc.v v
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
; show buffer_read(v, 6)
        push.d 6.0
        conv.d.v
        pushloc.v v
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
; show buffer_read(v, 7)
        push.d 7.0
        conv.d.v
        pushloc.v v
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
; show buffer_read(v, 2)
        push.d 2.0
        conv.d.v
        pushloc.v v
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
; show buffer_read(v, 10)
        push.d 10.0
        conv.d.v
        pushloc.v v
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
; show [buffer_peek(v, 8, 3), buffer_peek(v, 11, 1), buffer_peek(v, 13, 1), buffer_peek(v, 14, 1)]
        push.d 1.0
        conv.d.v
        push.d 14.0
        conv.d.v
        pushloc.v v
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 13.0
        conv.d.v
        pushloc.v v
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 11.0
        conv.d.v
        pushloc.v v
        call.i buffer_peek/3
        push.d 3.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v v
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show buffer_read(v, 11)
        push.d 11.0
        conv.d.v
        pushloc.v v
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
; show buffer_tell(v)
        pushloc.v v
        call.i buffer_tell/1
        call.i show_debug_message/1
        popz.v
; do buffer_seek(v, 0, 14)
        push.d 14.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v v
        call.i buffer_seek/3
        popz.v
; show buffer_read(v, 13)
        push.d 13.0
        conv.d.v
        pushloc.v v
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
; show buffer_tell(v)
        pushloc.v v
        call.i buffer_tell/1
        call.i show_debug_message/1
        popz.v
; the text type reads on to the first zero byte, past the text written
; do buffer_seek(v, 0, 15)
        push.d 15.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v v
        call.i buffer_seek/3
        popz.v
; show string_length(buffer_read(v, 13)) > 2
        push.d 13.0
        conv.d.v
        pushloc.v v
        call.i buffer_read/2
        call.i string_length/1
        push.d 2.0
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i show_debug_message/1
        popz.v
; show [buffer_peek(v, 17, 12), buffer_peek(v, 25, 8) == 0.1, round(buffer_peek(v, 25, 8) * 1000000), buffer_peek(v, 29, 4)]
        push.d 4.0
        conv.d.v
        push.d 29.0
        conv.d.v
        pushloc.v v
        call.i buffer_peek/3
        push.d 8.0
        conv.d.v
        push.d 25.0
        conv.d.v
        pushloc.v v
        call.i buffer_peek/3
        push.d 1000000.0
        conv.d.v
        mul.v.v
        call.i round/1
        push.d 8.0
        conv.d.v
        push.d 25.0
        conv.d.v
        pushloc.v v
        call.i buffer_peek/3
        push.d 0.1
        conv.d.v
        set.v.v eq
        conv.b.v
        push.d 12.0
        conv.d.v
        push.d 17.0
        conv.d.v
        pushloc.v v
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do buffer_poke(v, 40, 7, 65520)
        push.d 65520.0
        conv.d.v
        push.d 7.0
        conv.d.v
        push.d 40.0
        conv.d.v
        pushloc.v v
        call.i buffer_poke/4
        popz.v
; do buffer_poke(v, 42, 7, 0.00001)
        push.d 1e-05
        conv.d.v
        push.d 7.0
        conv.d.v
        push.d 42.0
        conv.d.v
        pushloc.v v
        call.i buffer_poke/4
        popz.v
; show [buffer_peek(v, 40, 3), buffer_peek(v, 40, 7), buffer_peek(v, 42, 3)]
        push.d 3.0
        conv.d.v
        push.d 42.0
        conv.d.v
        pushloc.v v
        call.i buffer_peek/3
        push.d 7.0
        conv.d.v
        push.d 40.0
        conv.d.v
        pushloc.v v
        call.i buffer_peek/3
        push.d 3.0
        conv.d.v
        push.d 40.0
        conv.d.v
        pushloc.v v
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; text without a terminator runs to the end of the buffer
; let t = buffer_create(4, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.t
; do buffer_write(t, 13, "wxyz")
        push.s "wxyz"
        conv.s.v
        push.d 13.0
        conv.d.v
        pushloc.v t
        call.i buffer_write/3
        popz.v
; do buffer_seek(t, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v t
        call.i buffer_seek/3
        popz.v
; show buffer_read(t, 11)
        push.d 11.0
        conv.d.v
        pushloc.v t
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
; show buffer_tell(t)
        pushloc.v t
        call.i buffer_tell/1
        call.i show_debug_message/1
        popz.v
; seek
; let s = buffer_create(10, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.s
; show buffer_seek(s, 2, 3)
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v s
        call.i buffer_seek/3
        call.i show_debug_message/1
        popz.v
; show buffer_seek(s, 2, 20)
        push.d 20.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v s
        call.i buffer_seek/3
        call.i show_debug_message/1
        popz.v
; show buffer_seek(s, 1, -25)
        push.d -25.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v s
        call.i buffer_seek/3
        call.i show_debug_message/1
        popz.v
; show buffer_seek(s, 0, -4)
        push.d -4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v s
        call.i buffer_seek/3
        call.i show_debug_message/1
        popz.v
; show buffer_seek(s, 0, 30)
        push.d 30.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v s
        call.i buffer_seek/3
        call.i show_debug_message/1
        popz.v
; show buffer_seek(s, 9, 1)
        push.d 1.0
        conv.d.v
        push.d 9.0
        conv.d.v
        pushloc.v s
        call.i buffer_seek/3
        call.i show_debug_message/1
        popz.v
; let sw = buffer_create(10, 2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.sw
; do buffer_seek(sw, 0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v sw
        call.i buffer_seek/3
        popz.v
; show buffer_seek(sw, 1, -4)
        push.d -4.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v sw
        call.i buffer_seek/3
        call.i show_debug_message/1
        popz.v
; show buffer_seek(sw, 1, 25)
        push.d 25.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v sw
        call.i buffer_seek/3
        call.i show_debug_message/1
        popz.v
; fixed read past the end; fast read past the end is silent
; show buffer_seek(s, 0, 30)
        push.d 30.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v s
        call.i buffer_seek/3
        call.i show_debug_message/1
        popz.v
; try buffer_read(s, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_6
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v s
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_6
try_catch_6:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_6:
; let fa = buffer_create(2, 3, 1)
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.fa
; show buffer_write(fa, 1, 300)
        push.d 300.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v fa
        call.i buffer_write/3
        call.i show_debug_message/1
        popz.v
; show buffer_write(fa, 3, 1)
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v fa
        call.i buffer_write/3
        call.i show_debug_message/1
        popz.v
; show buffer_write(fa, 1, 7)
        push.d 7.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v fa
        call.i buffer_write/3
        call.i show_debug_message/1
        popz.v
; show buffer_write(fa, 1, 8)
        push.d 8.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v fa
        call.i buffer_write/3
        call.i show_debug_message/1
        popz.v
; show buffer_read(fa, 1)
        push.d 1.0
        conv.d.v
        pushloc.v fa
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
; do buffer_seek(fa, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v fa
        call.i buffer_seek/3
        popz.v
; show buffer_read(fa, 1)
        push.d 1.0
        conv.d.v
        pushloc.v fa
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
; show buffer_read(fa, 3)
        push.d 3.0
        conv.d.v
        pushloc.v fa
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
; show [buffer_peek(fa, 1, 1), buffer_peek(fa, 1, 3), buffer_peek(fa, 5, 1)]
        push.d 1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v fa
        call.i buffer_peek/3
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v fa
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v fa
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; peek and poke bounds
; let pk = buffer_create(6, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 6.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.pk
; do buffer_poke(pk, 4, 6, 1)
        push.d 1.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v pk
        call.i buffer_poke/4
        popz.v
; do buffer_poke(pk, -1, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        pushloc.v pk
        call.i buffer_poke/4
        popz.v
; do buffer_poke(pk, 5, 1, 77)
        push.d 77.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v pk
        call.i buffer_poke/4
        popz.v
; show [buffer_get_used_size(pk), buffer_peek(pk, 5, 1), buffer_peek(pk, 4, 6), buffer_peek(pk, -1, 1), buffer_peek(pk, 6, 1)]
        push.d 1.0
        conv.d.v
        push.d 6.0
        conv.d.v
        pushloc.v pk
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        pushloc.v pk
        call.i buffer_peek/3
        push.d 6.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v pk
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v pk
        call.i buffer_peek/3
        pushloc.v pk
        call.i buffer_get_used_size/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let pw = buffer_create(6, 2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 6.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.pw
; do buffer_poke(pw, 4, 6, 16909060)
        push.d 16909060.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v pw
        call.i buffer_poke/4
        popz.v
; show [buffer_get_used_size(pw), buffer_peek(pw, 0, 1), buffer_peek(pw, 4, 1), buffer_peek(pw, 4, 6), buffer_tell(pw)]
        pushloc.v pw
        call.i buffer_tell/1
        push.d 6.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v pw
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v pw
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v pw
        call.i buffer_peek/3
        pushloc.v pw
        call.i buffer_get_used_size/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; used size and resize
; let u = buffer_create(10, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.u
; do buffer_write(u, 5, 1)
        push.d 1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v u
        call.i buffer_write/3
        popz.v
; do buffer_set_used_size(u, 2)
        push.d 2.0
        conv.d.v
        pushloc.v u
        call.i buffer_set_used_size/2
        popz.v
; show buffer_get_used_size(u)
        pushloc.v u
        call.i buffer_get_used_size/1
        call.i show_debug_message/1
        popz.v
; do buffer_set_used_size(u, 50)
        push.d 50.0
        conv.d.v
        pushloc.v u
        call.i buffer_set_used_size/2
        popz.v
; show buffer_get_used_size(u)
        pushloc.v u
        call.i buffer_get_used_size/1
        call.i show_debug_message/1
        popz.v
; try buffer_set_used_size(u, -1)
        push.i -1
        conv.i.v
        push.i &try_catch_7
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -1.0
        conv.d.v
        pushloc.v u
        call.i buffer_set_used_size/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_7
try_catch_7:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_7:
; do buffer_seek(u, 0, 8)
        push.d 8.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v u
        call.i buffer_seek/3
        popz.v
; do buffer_resize(u, 4)
        push.d 4.0
        conv.d.v
        pushloc.v u
        call.i buffer_resize/2
        popz.v
; show [buffer_get_size(u), buffer_tell(u), buffer_get_used_size(u), buffer_peek(u, 0, 1)]
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v u
        call.i buffer_peek/3
        pushloc.v u
        call.i buffer_get_used_size/1
        pushloc.v u
        call.i buffer_tell/1
        pushloc.v u
        call.i buffer_get_size/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do buffer_resize(u, 12)
        push.d 12.0
        conv.d.v
        pushloc.v u
        call.i buffer_resize/2
        popz.v
; show [buffer_get_size(u), buffer_peek(u, 0, 1), buffer_peek(u, 8, 6)]
        push.d 6.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v u
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v u
        call.i buffer_peek/3
        pushloc.v u
        call.i buffer_get_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; fill: aligned placement with zeroed gaps
; let fl = buffer_create(12, 0, 4)
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 12.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.fl
; for i 12
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_8:
        pushloc.v i
        push.d 12.0
        conv.d.v
        set.v.v lt
        bf for_end_8
; do buffer_poke(fl, i, 1, 255)
        push.d 255.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v i
        pushloc.v fl
        call.i buffer_poke/4
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_8
for_end_8:
; do buffer_fill(fl, 1, 3, 258, 10)
        push.d 10.0
        conv.d.v
        push.d 258.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v fl
        call.i buffer_fill/5
        popz.v
; show [buffer_peek(fl, 1, 1), buffer_peek(fl, 3, 1), buffer_peek(fl, 4, 3), buffer_peek(fl, 6, 3), buffer_peek(fl, 8, 3), buffer_peek(fl, 10, 1), buffer_peek(fl, 11, 1)]
        push.d 1.0
        conv.d.v
        push.d 11.0
        conv.d.v
        pushloc.v fl
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        pushloc.v fl
        call.i buffer_peek/3
        push.d 3.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v fl
        call.i buffer_peek/3
        push.d 3.0
        conv.d.v
        push.d 6.0
        conv.d.v
        pushloc.v fl
        call.i buffer_peek/3
        push.d 3.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v fl
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v fl
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v fl
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; let f7 = buffer_create(7, 0, 8)
        push.d 8.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 7.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.f7
; for i 7
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_9:
        pushloc.v i
        push.d 7.0
        conv.d.v
        set.v.v lt
        bf for_end_9
; do buffer_poke(f7, i, 1, 9)
        push.d 9.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v i
        pushloc.v f7
        call.i buffer_poke/4
        popz.v
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_9
for_end_9:
; do buffer_fill(f7, 0, 3, 513, -1)
        push.d -1.0
        conv.d.v
        push.d 513.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f7
        call.i buffer_fill/5
        popz.v
; show [buffer_peek(f7, 0, 3), buffer_peek(f7, 2, 1), buffer_peek(f7, 6, 1), buffer_get_used_size(f7)]
        pushloc.v f7
        call.i buffer_get_used_size/1
        push.d 1.0
        conv.d.v
        push.d 6.0
        conv.d.v
        pushloc.v f7
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v f7
        call.i buffer_peek/3
        push.d 3.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f7
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; copy
; let c1 = buffer_create(10, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.c1
; do buffer_fill(c1, 0, 1, 5, 10)
        push.d 10.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c1
        call.i buffer_fill/5
        popz.v
; let c2 = buffer_create(4, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.c2
; do buffer_copy(c1, 8, 6, c2, 2)
        push.d 2.0
        conv.d.v
        pushloc.v c2
        push.d 6.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v c1
        call.i buffer_copy/5
        popz.v
; show [buffer_get_size(c2), buffer_get_used_size(c2), buffer_peek(c2, 3, 1)]
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v c2
        call.i buffer_peek/3
        pushloc.v c2
        call.i buffer_get_used_size/1
        pushloc.v c2
        call.i buffer_get_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try buffer_copy(c1, 0, 1, c1, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_10
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        pushloc.v c1
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c1
        call.i buffer_copy/5
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_10
try_catch_10:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_10:
; try buffer_copy(77, 0, 1, c1, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_11
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        pushloc.v c1
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 77.0
        conv.d.v
        call.i buffer_copy/5
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_11
try_catch_11:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_11:
; try buffer_copy(c1, 0, 1, 77, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_12
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 77.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c1
        call.i buffer_copy/5
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_12
try_catch_12:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_12:
; let c3 = buffer_create(8, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.c3
; do buffer_copy_stride(c1, 8, 4, 1, 1, c3, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c3
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 8.0
        conv.d.v
        pushloc.v c1
        call.i buffer_copy_stride/8
        popz.v
; show buffer_get_used_size(c3)
        pushloc.v c3
        call.i buffer_get_used_size/1
        call.i show_debug_message/1
        popz.v
; try buffer_copy_stride(c1, 0, -1, 1, 1, c3, 0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_13
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c3
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c1
        call.i buffer_copy_stride/8
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_13
try_catch_13:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_13:
; try buffer_copy_stride(c1, 0, 1, 1, -1, c3, 0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_14
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c3
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c1
        call.i buffer_copy_stride/8
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_14
try_catch_14:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_14:
; base64, digests, compression
; let h = buffer_create(3, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.h
; do buffer_write(h, 13, "abc")
        push.s "abc"
        conv.s.v
        push.d 13.0
        conv.d.v
        pushloc.v h
        call.i buffer_write/3
        popz.v
; show [buffer_base64_encode(h, 0, -1), buffer_base64_encode(h, 0, 2), buffer_md5(h, 0, -1), buffer_sha1(h, 0, -1), buffer_crc32(h, 0, -1)]
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v h
        call.i buffer_crc32/3
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v h
        call.i buffer_sha1/3
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v h
        call.i buffer_md5/3
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v h
        call.i buffer_base64_encode/3
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v h
        call.i buffer_base64_encode/3
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [buffer_base64_encode(buffer_create(4, 0, 1), 0, -1), buffer_sha1(buffer_create(0, 1, 1), 0, -1), buffer_crc32(h, 0, 0)]
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v h
        call.i buffer_crc32/3
        push.d -1.0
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
        call.i buffer_sha1/3
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        call.i buffer_base64_encode/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let wr = buffer_create(4, 2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.wr
; do buffer_write(wr, 13, "abcd")
        push.s "abcd"
        conv.s.v
        push.d 13.0
        conv.d.v
        pushloc.v wr
        call.i buffer_write/3
        popz.v
; let cd = buffer_create(4, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.cd
; do buffer_write(cd, 13, "cdab")
        push.s "cdab"
        conv.s.v
        push.d 13.0
        conv.d.v
        pushloc.v cd
        call.i buffer_write/3
        popz.v
; show [buffer_crc32(wr, 2, 4) == buffer_crc32(cd, 0, 4), buffer_md5(wr, 2, 4) == buffer_md5(cd, 0, 4)]
        push.d 4.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v wr
        call.i buffer_md5/3
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v cd
        call.i buffer_md5/3
        set.v.v eq
        conv.b.v
        push.d 4.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v wr
        call.i buffer_crc32/3
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v cd
        call.i buffer_crc32/3
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let d = buffer_base64_decode("YWJj")
        push.s "YWJj"
        conv.s.v
        call.i buffer_base64_decode/1
        pop.v.v local.d
; show [buffer_get_type(d), buffer_get_size(d), buffer_get_used_size(d), buffer_read(d, 13)]
        push.d 13.0
        conv.d.v
        pushloc.v d
        call.i buffer_read/2
        pushloc.v d
        call.i buffer_get_used_size/1
        pushloc.v d
        call.i buffer_get_size/1
        pushloc.v d
        call.i buffer_get_type/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show buffer_exists(buffer_base64_decode(""))
        push.s ""
        conv.s.v
        call.i buffer_base64_decode/1
        call.i buffer_exists/1
        call.i show_debug_message/1
        popz.v
; let d2 = buffer_create(2, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.d2
; do buffer_base64_decode_ext(d2, "YWJj", 0)
        push.d 0.0
        conv.d.v
        push.s "YWJj"
        conv.s.v
        pushloc.v d2
        call.i buffer_base64_decode_ext/3
        popz.v
; show [buffer_peek(d2, 0, 1), buffer_peek(d2, 1, 1), buffer_get_used_size(d2)]
        pushloc.v d2
        call.i buffer_get_used_size/1
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v d2
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v d2
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let z = buffer_compress(wr, 0, -1)
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v wr
        call.i buffer_compress/3
        pop.v.v local.z
; show [buffer_get_type(z), buffer_get_size(z) == buffer_get_used_size(z), buffer_tell(z)]
        pushloc.v z
        call.i buffer_tell/1
        pushloc.v z
        call.i buffer_get_size/1
        pushloc.v z
        call.i buffer_get_used_size/1
        set.v.v eq
        conv.b.v
        pushloc.v z
        call.i buffer_get_type/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let un = buffer_decompress(z)
        pushloc.v z
        call.i buffer_decompress/1
        pop.v.v local.un
; show [buffer_get_type(un), buffer_read(un, 11), buffer_get_used_size(un)]
        pushloc.v un
        call.i buffer_get_used_size/1
        push.d 11.0
        conv.d.v
        pushloc.v un
        call.i buffer_read/2
        pushloc.v un
        call.i buffer_get_type/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [buffer_exists(buffer_compress(buffer_create(4, 0, 1), 0, -1))]
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        call.i buffer_compress/3
        call.i buffer_exists/1
        call.i @@NewVXLArray@@/1
        call.i show_debug_message/1
        popz.v
; let fz = buffer_create(3, 3, 1)
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.fz
; do buffer_write(fz, 1, 120)
        push.d 120.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v fz
        call.i buffer_write/3
        popz.v
; do buffer_write(fz, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v fz
        call.i buffer_write/3
        popz.v
; do buffer_write(fz, 1, 2)
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v fz
        call.i buffer_write/3
        popz.v
; let fzc = buffer_compress(fz, 0, -1)
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v fz
        call.i buffer_compress/3
        pop.v.v local.fzc
; let fzd = buffer_decompress(fzc)
        pushloc.v fzc
        call.i buffer_decompress/1
        pop.v.v local.fzd
; show [buffer_get_type(fzc), buffer_get_type(fzd), buffer_tell(fzd), buffer_get_size(fzd)]
        pushloc.v fzd
        call.i buffer_get_size/1
        pushloc.v fzd
        call.i buffer_tell/1
        pushloc.v fzd
        call.i buffer_get_type/1
        pushloc.v fzc
        call.i buffer_get_type/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show buffer_exists(buffer_decompress(h))
        pushloc.v h
        call.i buffer_decompress/1
        call.i buffer_exists/1
        call.i show_debug_message/1
        popz.v
; try buffer_compress(77, 0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_15
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 77.0
        conv.d.v
        call.i buffer_compress/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_15
try_catch_15:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_15:
; try buffer_decompress(77)
        push.i -1
        conv.i.v
        push.i &try_catch_16
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 77.0
        conv.d.v
        call.i buffer_decompress/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_16
try_catch_16:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_16:
; save and load
; do buffer_save(h, "b/abc.bin")
        push.s "b/abc.bin"
        conv.s.v
        pushloc.v h
        call.i buffer_save/2
        popz.v
; let l = buffer_load("b/abc.bin")
        push.s "b/abc.bin"
        conv.s.v
        call.i buffer_load/1
        pop.v.v local.l
; show [buffer_get_type(l), buffer_get_size(l), buffer_read(l, 13)]
        push.d 13.0
        conv.d.v
        pushloc.v l
        call.i buffer_read/2
        pushloc.v l
        call.i buffer_get_size/1
        pushloc.v l
        call.i buffer_get_type/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show buffer_load("b/none.bin")
        push.s "b/none.bin"
        conv.s.v
        call.i buffer_load/1
        call.i show_debug_message/1
        popz.v
; do buffer_save_ext(gr3, "b/last.bin", 10, 5)
        push.d 5.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.s "b/last.bin"
        conv.s.v
        pushloc.v gr3
        call.i buffer_save_ext/4
        popz.v
; let l2 = buffer_load("b/last.bin")
        push.s "b/last.bin"
        conv.s.v
        call.i buffer_load/1
        pop.v.v local.l2
; show [buffer_get_size(l2), buffer_peek(l2, 0, 1)]
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v l2
        call.i buffer_peek/3
        pushloc.v l2
        call.i buffer_get_size/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let l3 = buffer_create(0, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.l3
; do buffer_load_partial(l3, "b/abc.bin", 1, 100, 1)
        push.d 1.0
        conv.d.v
        push.d 100.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "b/abc.bin"
        conv.s.v
        pushloc.v l3
        call.i buffer_load_partial/5
        popz.v
; show [buffer_get_size(l3), buffer_peek(l3, 0, 1), buffer_peek(l3, 1, 1), buffer_peek(l3, 2, 1)]
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v l3
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v l3
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v l3
        call.i buffer_peek/3
        pushloc.v l3
        call.i buffer_get_size/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let l4 = buffer_create(2, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.l4
; do buffer_load_ext(l4, "b/abc.bin", 1)
        push.d 1.0
        conv.d.v
        push.s "b/abc.bin"
        conv.s.v
        pushloc.v l4
        call.i buffer_load_ext/3
        popz.v
; show [buffer_peek(l4, 1, 1), buffer_get_used_size(l4)]
        pushloc.v l4
        call.i buffer_get_used_size/1
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v l4
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; bad handles
; do buffer_delete(a)
        pushloc.v a
        call.i buffer_delete/1
        popz.v
; show [buffer_exists(a), buffer_get_type(a), buffer_get_alignment(a), buffer_exists("x"), buffer_exists(undefined)]
        call.i scr_undef/0
        call.i buffer_exists/1
        push.s "x"
        conv.s.v
        call.i buffer_exists/1
        pushloc.v a
        call.i buffer_get_alignment/1
        pushloc.v a
        call.i buffer_get_type/1
        pushloc.v a
        call.i buffer_exists/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try buffer_get_size(a)
        push.i -1
        conv.i.v
        push.i &try_catch_17
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v a
        call.i buffer_get_size/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_17
try_catch_17:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_17:
; try buffer_write(a, 1, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_18
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v a
        call.i buffer_write/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_18
try_catch_18:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_18:
; try buffer_read(a, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_19
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v a
        call.i buffer_read/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_19
try_catch_19:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_19:
; try buffer_tell(a)
        push.i -1
        conv.i.v
        push.i &try_catch_20
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v a
        call.i buffer_tell/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_20
try_catch_20:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_20:
; try buffer_md5(a, 0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_21
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v a
        call.i buffer_md5/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_21
try_catch_21:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_21:
; try buffer_get_size(5000)
        push.i -1
        conv.i.v
        push.i &try_catch_22
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5000.0
        conv.d.v
        call.i buffer_get_size/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_22
try_catch_22:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_22:
; do buffer_delete(a)
        pushloc.v a
        call.i buffer_delete/1
        popz.v
; the freed slot is reused by the next buffer, and the old reference names the new one
; let nb = buffer_create(1, 2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.nb
; show [nb == a, buffer_get_type(a)]
        pushloc.v a
        call.i buffer_get_type/1
        pushloc.v nb
        pushloc.v a
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do buffer_delete(nb)
        pushloc.v nb
        call.i buffer_delete/1
        popz.v
; try buffer_compress(a, 0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_23
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v a
        call.i buffer_compress/3
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_23
try_catch_23:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_23:
; try buffer_decompress(a)
        push.i -1
        conv.i.v
        push.i &try_catch_24
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        pushloc.v a
        call.i buffer_decompress/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_24
try_catch_24:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_24:
; try buffer_copy(a, 0, 1, c1, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_25
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        pushloc.v c1
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v a
        call.i buffer_copy/5
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_25
try_catch_25:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_25:
; try buffer_copy(c1, 0, 1, a, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_26
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        pushloc.v a
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c1
        call.i buffer_copy/5
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_26
try_catch_26:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_26:
; try buffer_copy_stride(a, 0, 1, 1, 1, c1, 0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_27
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c1
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v a
        call.i buffer_copy_stride/8
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_27
try_catch_27:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_27:
; try buffer_copy_stride(c1, 0, 1, 1, 1, a, 0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_28
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v a
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c1
        call.i buffer_copy_stride/8
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_28
try_catch_28:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_28:
; try buffer_copy_stride(c1, 0, 1, 1, 1, c1, 0, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_29
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c1
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v c1
        call.i buffer_copy_stride/8
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_29
try_catch_29:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_29:
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
