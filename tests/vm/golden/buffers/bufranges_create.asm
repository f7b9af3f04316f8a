; Generated from bufranges.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; the byte ranges of copies, saves, loads and base64: copies measured against the used size (a
; negative size takes the whole source), saves and base64 text clamped to the used bytes, loads and
; decodes placed at a destination offset that a wrap buffer brings into range, a fixed buffer clips
; and a grow buffer grows to fit; numbers and texts given for the other value kind
; let src = buffer_create(10, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.src
; let dst = buffer_create(10, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.dst
; do buffer_poke(src, 9, 1, 7)
        push.d 7.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 9.0
        conv.d.v
        pushloc.v src
        call.i buffer_poke/4
        popz.v
; show buffer_get_used_size(src)
        pushloc.v src
        call.i buffer_get_used_size/1
        call.i show_debug_message/1
        popz.v
; let s2 = buffer_create(10, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.s2
; do buffer_copy(s2, 0, 4, dst, 0)
        push.d 0.0
        conv.d.v
        pushloc.v dst
        push.d 4.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v s2
        call.i buffer_copy/5
        popz.v
; show buffer_get_used_size(dst)
        pushloc.v dst
        call.i buffer_get_used_size/1
        call.i show_debug_message/1
        popz.v
; do buffer_copy(src, 0, -1, dst, 0)
        push.d 0.0
        conv.d.v
        pushloc.v dst
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v src
        call.i buffer_copy/5
        popz.v
; show [buffer_get_used_size(dst), buffer_peek(dst, 9, 1)]
        push.d 1.0
        conv.d.v
        push.d 9.0
        conv.d.v
        pushloc.v dst
        call.i buffer_peek/3
        pushloc.v dst
        call.i buffer_get_used_size/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let e = buffer_create(0, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.e
; do buffer_save(e, "r/empty.bin")
        push.s "r/empty.bin"
        conv.s.v
        pushloc.v e
        call.i buffer_save/2
        popz.v
; let l = buffer_load("r/empty.bin")
        push.s "r/empty.bin"
        conv.s.v
        call.i buffer_load/1
        pop.v.v local.l
; show [buffer_exists(l), buffer_get_size(l), file_exists("r/empty.bin")]
        push.s "r/empty.bin"
        conv.s.v
        call.i file_exists/1
        pushloc.v l
        call.i buffer_get_size/1
        pushloc.v l
        call.i buffer_exists/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show buffer_load("http://example.invalid/x")
        push.s "http://example.invalid/x"
        conv.s.v
        call.i buffer_load/1
        call.i show_debug_message/1
        popz.v
; let t = buffer_create(4, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.t
; do buffer_write(t, 13, "abcd")
        push.s "abcd"
        conv.s.v
        push.d 13.0
        conv.d.v
        pushloc.v t
        call.i buffer_write/3
        popz.v
; show [buffer_base64_encode(t, 9, 1), buffer_base64_encode(t, -3, 2), buffer_base64_encode(t, 2, 100)]
        push.d 100.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v t
        call.i buffer_base64_encode/3
        push.d 2.0
        conv.d.v
        push.d -3.0
        conv.d.v
        pushloc.v t
        call.i buffer_base64_encode/3
        push.d 1.0
        conv.d.v
        push.d 9.0
        conv.d.v
        pushloc.v t
        call.i buffer_base64_encode/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let w = buffer_create(4, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.w
; do buffer_write(w, 1, "7")
        push.s "7"
        conv.s.v
        push.d 1.0
        conv.d.v
        pushloc.v w
        call.i buffer_write/3
        popz.v
; do buffer_write(w, 11, 5)
        push.d 5.0
        conv.d.v
        push.d 11.0
        conv.d.v
        pushloc.v w
        call.i buffer_write/3
        popz.v
; show [buffer_peek(w, 0, 1), buffer_peek(w, 1, 11), buffer_get_used_size(w)]
        pushloc.v w
        call.i buffer_get_used_size/1
        push.d 11.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v w
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v w
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do buffer_save_ext(t, "r/part.bin", -5, 2)
        push.d 2.0
        conv.d.v
        push.d -5.0
        conv.d.v
        push.s "r/part.bin"
        conv.s.v
        pushloc.v t
        call.i buffer_save_ext/4
        popz.v
; show buffer_peek(buffer_load("r/part.bin"), 0, 13)
        push.d 13.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "r/part.bin"
        conv.s.v
        call.i buffer_load/1
        call.i buffer_peek/3
        call.i show_debug_message/1
        popz.v
; do buffer_save_ext(t, "r/part2.bin", 1, -1)
        push.d -1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "r/part2.bin"
        conv.s.v
        pushloc.v t
        call.i buffer_save_ext/4
        popz.v
; show buffer_peek(buffer_load("r/part2.bin"), 0, 13)
        push.d 13.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "r/part2.bin"
        conv.s.v
        call.i buffer_load/1
        call.i buffer_peek/3
        call.i show_debug_message/1
        popz.v
; let g = buffer_create(0, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.g
; do buffer_load_partial(g, "r/part2.bin", -4, -1, -3)
        push.d -3.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d -4.0
        conv.d.v
        push.s "r/part2.bin"
        conv.s.v
        pushloc.v g
        call.i buffer_load_partial/5
        popz.v
; show [buffer_get_size(g), buffer_peek(g, 0, 13)]
        push.d 13.0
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
; let wr = buffer_create(4, 2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.wr
; do buffer_load_partial(wr, "r/part2.bin", 0, -1, 6)
        push.d 6.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "r/part2.bin"
        conv.s.v
        pushloc.v wr
        call.i buffer_load_partial/5
        popz.v
; show [buffer_peek(wr, 0, 1), buffer_peek(wr, 2, 1), buffer_peek(wr, 3, 1), buffer_get_used_size(wr)]
        pushloc.v wr
        call.i buffer_get_used_size/1
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v wr
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        pushloc.v wr
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v wr
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; let fx = buffer_create(4, 0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 4.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.fx
; do buffer_load_partial(fx, "r/part2.bin", 0, -1, 3)
        push.d 3.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "r/part2.bin"
        conv.s.v
        pushloc.v fx
        call.i buffer_load_partial/5
        popz.v
; show [buffer_peek(fx, 3, 1), buffer_get_used_size(fx)]
        pushloc.v fx
        call.i buffer_get_used_size/1
        push.d 1.0
        conv.d.v
        push.d 3.0
        conv.d.v
        pushloc.v fx
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do buffer_load_partial(fx, "r/part2.bin", 0, -1, 4)
        push.d 4.0
        conv.d.v
        push.d -1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "r/part2.bin"
        conv.s.v
        pushloc.v fx
        call.i buffer_load_partial/5
        popz.v
; show buffer_get_used_size(fx)
        pushloc.v fx
        call.i buffer_get_used_size/1
        call.i show_debug_message/1
        popz.v
; let d = buffer_create(2, 2, 1)
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.d
; do buffer_base64_decode_ext(d, "YWJj", 1)
        push.d 1.0
        conv.d.v
        push.s "YWJj"
        conv.s.v
        pushloc.v d
        call.i buffer_base64_decode_ext/3
        popz.v
; show [buffer_peek(d, 0, 1), buffer_peek(d, 1, 1), buffer_get_used_size(d)]
        pushloc.v d
        call.i buffer_get_used_size/1
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        pushloc.v d
        call.i buffer_peek/3
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v d
        call.i buffer_peek/3
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let gg = buffer_create(1, 1, 1)
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i buffer_create/3
        pop.v.v local.gg
; do buffer_base64_decode_ext(gg, "YWJj", 3)
        push.d 3.0
        conv.d.v
        push.s "YWJj"
        conv.s.v
        pushloc.v gg
        call.i buffer_base64_decode_ext/3
        popz.v
; show [buffer_get_size(gg), buffer_peek(gg, 5, 1)]
        push.d 1.0
        conv.d.v
        push.d 5.0
        conv.d.v
        pushloc.v gg
        call.i buffer_peek/3
        pushloc.v gg
        call.i buffer_get_size/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
