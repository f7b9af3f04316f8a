; Generated from bufedge.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; cases that must end and answer something sane: a wrap buffer of size 0, a fill of zero-width
; values, a negative resize, stride copies whose reach overflows, huge and odd arguments
; let z = buffer_create(0, 2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.z
; show [buffer_get_size(z), buffer_write(z, 1, 5), buffer_tell(z)]
        pushloc.v z
        call.i buffer_tell/1
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v z
        call.i buffer_write/3
        pushloc.v z
        call.i buffer_get_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try buffer_read(z, 1)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        pushloc.v z
        call.i buffer_read/2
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
; show [buffer_peek(z, 3, 1), buffer_seek(z, 1, 5), buffer_seek(z, 1, -5), buffer_seek(z, 2, 1)]
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v z
        call.i buffer_seek/3
        push.d -5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v z
        call.i buffer_seek/3
        push.d 5.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v z
        call.i buffer_seek/3
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v z
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do buffer_poke(z, 3, 6, 1)
        push.d 1.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v z
        call.i buffer_poke/4
        popz.v
; do buffer_fill(z, 0, 1, 1, 10)
        push.d 10.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v z
        call.i buffer_fill/5
        popz.v
; show [buffer_md5(z, 0, -1), buffer_sha1(z, 0, 5), buffer_crc32(z, 2, 5), buffer_base64_encode(z, 0, -1)]
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v z
        call.i buffer_base64_encode/3
        push.d 5.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v z
        call.i buffer_crc32/3
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v z
        call.i buffer_sha1/3
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v z
        call.i buffer_md5/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let f = buffer_create(4, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.f
; do buffer_write(f, 6, 16909060)
        push.d 16909060.0
        conv.d.v
        push.d 6.0
        conv.d.v
        pushloc.v f
        call.i buffer_write/3
        popz.v
; do buffer_base64_decode_ext(z, "YWJj", 0)
        push.d 0.0
        conv.d.v
        push.s "YWJj"
        conv.s.v
        pushloc.v z
        call.i buffer_base64_decode_ext/3
        popz.v
; do buffer_copy(f, 0, 4, z, 0)
        push.d 0.0
        conv.d.v
        pushloc.v z
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i buffer_copy/5
        popz.v
; do buffer_copy(z, 0, 4, f, 0)
        push.d 0.0
        conv.d.v
        pushloc.v f
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v z
        call.i buffer_copy/5
        popz.v
; do buffer_copy_stride(f, 0, 1, 1, 3, z, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v z
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i buffer_copy_stride/8
        popz.v
; do buffer_save(f, "e/f.bin")
        push.s "e/f.bin"
        conv.s.v
        pushloc.v f
        call.i buffer_save/2
        popz.v
; do buffer_load_ext(z, "e/f.bin", 0)
        push.d 0.0
        conv.d.v
        push.s "e/f.bin"
        conv.s.v
        pushloc.v z
        call.i buffer_load_ext/3
        popz.v
; do buffer_load_partial(z, "e/f.bin", 0, 2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "e/f.bin"
        conv.s.v
        pushloc.v z
        call.i buffer_load_partial/5
        popz.v
; show [buffer_get_used_size(z), buffer_exists(buffer_compress(z, 0, -1)), buffer_peek(f, 0, 6)]
        push.d 6.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i buffer_peek/3
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v z
        call.i buffer_compress/3
        call.i buffer_exists/1
        pushloc.v z
        call.i buffer_get_used_size/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; an empty text has no width; with its terminator it is one zero byte
; let t = buffer_create(8, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.t
; do buffer_fill(t, 0, 1, 9, 8)
        push.d 8.0
        conv.d.v
        push.d 9.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v t
        call.i buffer_fill/5
        popz.v
; do buffer_fill(t, 0, 13, "", 8)
        push.d 8.0
        conv.d.v
        push.s ""
        conv.s.v
        push.d 13.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v t
        call.i buffer_fill/5
        popz.v
; show [buffer_peek(t, 0, 1), buffer_get_used_size(t)]
        pushloc.v t
        call.i buffer_get_used_size/1
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v t
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do buffer_fill(t, 0, 11, "", 8)
        push.d 8.0
        conv.d.v
        push.s ""
        conv.s.v
        push.d 11.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v t
        call.i buffer_fill/5
        popz.v
; show [buffer_peek(t, 0, 1), buffer_peek(t, 7, 1)]
        push.d 1.0
        conv.d.v
        push.d 7.0
        conv.d.v
        pushloc.v t
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v t
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let w = buffer_create(8, 2, 4)
        push.d 4.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 8.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.w
; do buffer_fill(w, 6, 13, "", -1)
        push.d -1.0
        conv.d.v
        push.s ""
        conv.s.v
        push.d 13.0
        conv.d.v
        push.d 6.0
        conv.d.v
        pushloc.v w
        call.i buffer_fill/5
        popz.v
; do buffer_fill(w, -3, 5, 7, 20)
        push.d 20.0
        conv.d.v
        push.d 7.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d -3.0
        conv.d.v
        pushloc.v w
        call.i buffer_fill/5
        popz.v
; show [buffer_peek(w, 4, 5), buffer_peek(w, 0, 5), buffer_get_used_size(w)]
        pushloc.v w
        call.i buffer_get_used_size/1
        push.d 5.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v w
        call.i buffer_peek/3
        push.d 5.0
        conv.d.v
        push.d 4.0
        conv.d.v
        pushloc.v w
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; a negative size is refused and changes nothing
; let r = buffer_create(4, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.r
; try buffer_resize(r, -5)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d -5.0
        conv.d.v
        pushloc.v r
        call.i buffer_resize/2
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
; show [buffer_get_size(r), buffer_get_used_size(r)]
        pushloc.v r
        call.i buffer_get_used_size/1
        pushloc.v r
        call.i buffer_get_size/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a grow destination is not resized by a reach that overflows
; let g = buffer_create(1, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.g
; do buffer_copy_stride(f, 0, 1, 1, 100000000, g, 0, 1000)
        push.d 1000.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        push.d 100000000.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i buffer_copy_stride/8
        popz.v
; show buffer_get_size(g)
        pushloc.v g
        call.i buffer_get_size/1
        call.i show_debug_message/1
        popz.v
; do buffer_copy_stride(f, 0, 1, 0, 2147483647, g, 0, 2147483647)
        push.d 2147483647.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        push.d 2147483647.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i buffer_copy_stride/8
        popz.v
; show [buffer_get_size(g), buffer_peek(g, 0, 1)]
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v g
        call.i buffer_peek/3
        pushloc.v g
        call.i buffer_get_size/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; numbers in strings, positions beyond 32 bits, NaN
; show buffer_get_size(buffer_create("8", 0, 1))
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "8"
        conv.s.v
        call.i buffer_create/3
        call.i buffer_get_size/1
        call.i show_debug_message/1
        popz.v
; show [buffer_peek(f, 10000000000, 1), buffer_seek(f, 1, nan), buffer_write(f, nan, 1)]
        push.d 1.0
        conv.d.v
        push.d nan
        conv.d.v
        pushloc.v f
        call.i buffer_write/3
        push.d nan
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v f
        call.i buffer_seek/3
        push.d 1.0
        conv.d.v
        push.d 10000000000.0
        conv.d.v
        pushloc.v f
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do buffer_poke(f, -10000000000, 1, 3)
        push.d 3.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -10000000000.0
        conv.d.v
        pushloc.v f
        call.i buffer_poke/4
        popz.v
; show buffer_peek(f, 0, 6)
        push.d 6.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v f
        call.i buffer_peek/3
        call.i show_debug_message/1
        popz.v
; base64 text that decodes to nothing gives no buffer; bytes that are not a zlib stream neither
; show [buffer_exists(buffer_base64_decode("!!!!")), buffer_exists(buffer_base64_decode("=")), buffer_exists(buffer_base64_decode("QQ"))]
        push.s "QQ"
        conv.s.v
        call.i buffer_base64_decode/1
        call.i buffer_exists/1
        push.s "="
        conv.s.v
        call.i buffer_base64_decode/1
        call.i buffer_exists/1
        push.s "!!!!"
        conv.s.v
        call.i buffer_base64_decode/1
        call.i buffer_exists/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let bad = buffer_create(4, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.bad
; do buffer_write(bad, 6, 76258424)
        push.d 76258424.0
        conv.d.v
        push.d 6.0
        conv.d.v
        pushloc.v bad
        call.i buffer_write/3
        popz.v
; show buffer_exists(buffer_decompress(bad))
        pushloc.v bad
        call.i buffer_decompress/1
        call.i buffer_exists/1
        call.i show_debug_message/1
        popz.v
; a wrap buffer's digest range runs round it as often as its size asks
; let ab = buffer_create(2, 2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.ab
; do buffer_write(ab, 13, "ab")
        push.s "ab"
        conv.s.v
        push.d 13.0
        conv.d.v
        pushloc.v ab
        call.i buffer_write/3
        popz.v
; let abab = buffer_create(6, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 6.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.abab
; do buffer_write(abab, 13, "bababa")
        push.s "bababa"
        conv.s.v
        push.d 13.0
        conv.d.v
        pushloc.v abab
        call.i buffer_write/3
        popz.v
; show [buffer_crc32(ab, 1, 6) == buffer_crc32(abab, 0, 6), buffer_md5(ab, -1, 6) == buffer_md5(abab, 0, 6), buffer_sha1(ab, 3, 6) == buffer_sha1(abab, 0, 6)]
        push.d 6.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v ab
        call.i buffer_sha1/3
        push.d 6.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v abab
        call.i buffer_sha1/3
        set.v.v eq
        conv.b.v
        push.d 6.0
        conv.d.v
        push.d -1.0
        conv.d.v
        pushloc.v ab
        call.i buffer_md5/3
        push.d 6.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v abab
        call.i buffer_md5/3
        set.v.v eq
        conv.b.v
        push.d 6.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v ab
        call.i buffer_crc32/3
        push.d 6.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v abab
        call.i buffer_crc32/3
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try buffer_get_surface(f, 99, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 99.0
        conv.d.v
        pushloc.v f
        call.i buffer_get_surface/3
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
; try buffer_set_surface(f, -1, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        pushloc.v f
        call.i buffer_set_surface/3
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
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
