; Generated from debug_output.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; placeholders only when a string comes first and more values follow
; do show_debug_message("{0} and {1}, {{literal}}", 1.5, "b")
        push.s "b"
        conv.s.v
        push.d 1.5
        conv.d.v
        push.s "{0} and {1}, {{literal}}"
        conv.s.v
        call.i show_debug_message/3
        popz.v
; do show_debug_message(5, "x")
        push.s "x"
        conv.s.v
        push.d 5.0
        conv.d.v
        call.i show_debug_message/2
        popz.v
; do show_debug_message([1, "a"])
        push.s "a"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do show_debug_message_ext("{1}-{0}-{2}", [1, "two"])
        push.s "two"
        conv.s.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        push.s "{1}-{0}-{2}"
        conv.s.v
        call.i show_debug_message_ext/2
        popz.v
; try show_debug_message_ext(5, [1])
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/1
        push.d 5.0
        conv.d.v
        call.i show_debug_message_ext/2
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
; try show_debug_message_ext("x", 5)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        push.s "x"
        conv.s.v
        call.i show_debug_message_ext/2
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
; do show_debug_message(string_repeat("0123456789", 110))
        push.d 110.0
        conv.d.v
        push.s "0123456789"
        conv.s.v
        call.i string_repeat/2
        call.i show_debug_message/1
        popz.v
; the overlay: its log reopens it with the log window
; show is_debug_overlay_open()
        call.i is_debug_overlay_open/0
        call.i show_debug_message/1
        popz.v
; do show_debug_overlay(True)
        push.b true
        conv.b.v
        call.i show_debug_overlay/1
        popz.v
; show is_debug_overlay_open()
        call.i is_debug_overlay_open/0
        call.i show_debug_message/1
        popz.v
; do show_debug_overlay(False)
        push.b false
        conv.b.v
        call.i show_debug_overlay/1
        popz.v
; show is_debug_overlay_open()
        call.i is_debug_overlay_open/0
        call.i show_debug_message/1
        popz.v
; do show_debug_log(True)
        push.b true
        conv.b.v
        call.i show_debug_log/1
        popz.v
; show is_debug_overlay_open()
        call.i is_debug_overlay_open/0
        call.i show_debug_message/1
        popz.v
; do show_debug_log(False)
        push.b false
        conv.b.v
        call.i show_debug_log/1
        popz.v
; show is_debug_overlay_open()
        call.i is_debug_overlay_open/0
        call.i show_debug_message/1
        popz.v
; do show_debug_overlay(True, False, 10, -1)
        push.d -1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.b false
        conv.b.v
        push.b true
        conv.b.v
        call.i show_debug_overlay/4
        popz.v
; debug commands: the first characters that count, structs of counts
; let counts = debug_event("ResourceCounts", True)
        push.b true
        conv.b.v
        push.s "ResourceCounts"
        conv.s.v
        call.i debug_event/2
        pop.v.v local.counts
; show array_length(struct_get_names(counts))
        pushloc.v counts
        call.i struct_get_names/1
        call.i array_length/1
        call.i show_debug_message/1
        popz.v
; show [counts.roomCount, counts.pathCount, counts.timelineCount, counts.instanceCount, counts.bufferCount, counts.listCount, is_int64(counts.roomCount)]
        pushloc.v counts
        pushi.e -9
        push.v stack.roomCount
        call.i is_int64/1
        pushloc.v counts
        pushi.e -9
        push.v stack.listCount
        pushloc.v counts
        pushi.e -9
        push.v stack.bufferCount
        pushloc.v counts
        pushi.e -9
        push.v stack.instanceCount
        pushloc.v counts
        pushi.e -9
        push.v stack.timelineCount
        pushloc.v counts
        pushi.e -9
        push.v stack.pathCount
        pushloc.v counts
        pushi.e -9
        push.v stack.roomCount
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; let mem = debug_event("DumpMem", True)
        push.b true
        conv.b.v
        push.s "DumpMem"
        conv.s.v
        call.i debug_event/2
        pop.v.v local.mem
; show [struct_exists(mem, "totalUsed"), struct_exists(mem, "peakUsage"), mem.totalUsed > 0]
        pushloc.v mem
        pushi.e -9
        push.v stack.totalUsed
        push.d 0.0
        conv.d.v
        set.v.v gt
        conv.b.v
        push.s "peakUsage"
        conv.s.v
        pushloc.v mem
        call.i struct_exists/2
        push.s "totalUsed"
        conv.s.v
        pushloc.v mem
        call.i struct_exists/2
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [debug_event("Dump", True), debug_event("nothing at all"), debug_event("glDebug"), debug_event("VMTraceOff")]
        push.s "VMTraceOff"
        conv.s.v
        call.i debug_event/1
        push.s "glDebug"
        conv.s.v
        call.i debug_event/1
        push.s "nothing at all"
        conv.s.v
        call.i debug_event/1
        push.b true
        conv.b.v
        push.s "Dump"
        conv.s.v
        call.i debug_event/2
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show debug_event("GetUsedMem").usedMem > 0
        push.s "GetUsedMem"
        conv.s.v
        call.i debug_event/1
        pushi.e -9
        push.v stack.usedMem
        push.d 0.0
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i show_debug_message/1
        popz.v
; the collector
; let stats = gc_get_stats()
        call.i gc_get_stats/0
        pop.v.v local.stats
; let names = struct_get_names(stats)
        pushloc.v stats
        call.i struct_get_names/1
        pop.v.v local.names
; do array_sort(names, True)
        push.b true
        conv.b.v
        pushloc.v names
        call.i array_sort/2
        popz.v
; show names
        pushloc.v names
        call.i show_debug_message/1
        popz.v
; show [stats.num_generations, array_length(stats.num_objects_in_generation), is_real(stats.gc_frame)]
        pushloc.v stats
        pushi.e -9
        push.v stack.gc_frame
        call.i is_real/1
        pushloc.v stats
        pushi.e -9
        push.v stack.num_objects_in_generation
        call.i array_length/1
        pushloc.v stats
        pushi.e -9
        push.v stack.num_generations
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do gc_enable(False)
        push.b false
        conv.b.v
        call.i gc_enable/1
        popz.v
; show gc_is_enabled()
        call.i gc_is_enabled/0
        call.i show_debug_message/1
        popz.v
; do gc_enable(True)
        push.b true
        conv.b.v
        call.i gc_enable/1
        popz.v
; show gc_is_enabled()
        call.i gc_is_enabled/0
        call.i show_debug_message/1
        popz.v
; do gc_target_frame_time(-5)
        push.d -5.0
        conv.d.v
        call.i gc_target_frame_time/1
        popz.v
; show gc_get_target_frame_time()
        call.i gc_get_target_frame_time/0
        call.i show_debug_message/1
        popz.v
; do gc_target_frame_time(250)
        push.d 250.0
        conv.d.v
        call.i gc_target_frame_time/1
        popz.v
; show [gc_get_target_frame_time(), is_int64(gc_get_target_frame_time())]
        call.i gc_get_target_frame_time/0
        call.i is_int64/1
        call.i gc_get_target_frame_time/0
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do gc_collect()
        call.i gc_collect/0
        popz.v
; game speed: frames per second (unit 0) or microseconds per frame (unit 1)
; show [game_get_speed(0), game_get_speed(1)]
        push.d 1.0
        conv.d.v
        call.i game_get_speed/1
        push.d 0.0
        conv.d.v
        call.i game_get_speed/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do game_set_speed(60, 1)
        push.d 1.0
        conv.d.v
        push.d 60.0
        conv.d.v
        call.i game_set_speed/2
        popz.v
; show [game_get_speed(0), game_get_speed(1)]
        push.d 1.0
        conv.d.v
        call.i game_get_speed/1
        push.d 0.0
        conv.d.v
        call.i game_get_speed/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do game_set_speed(30, 2)
        push.d 2.0
        conv.d.v
        push.d 30.0
        conv.d.v
        call.i game_set_speed/2
        popz.v
; show game_get_speed(1)
        push.d 1.0
        conv.d.v
        call.i game_get_speed/1
        call.i show_debug_message/1
        popz.v
; do game_set_speed(0, 1)
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i game_set_speed/2
        popz.v
; show [game_get_speed(0), game_get_speed(1)]
        push.d 1.0
        conv.d.v
        call.i game_get_speed/1
        push.d 0.0
        conv.d.v
        call.i game_get_speed/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try game_set_speed(-1, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d -1.0
        conv.d.v
        call.i game_set_speed/2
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
; do game_set_speed(60, 0)
        push.d 0.0
        conv.d.v
        push.d 60.0
        conv.d.v
        call.i game_set_speed/2
        popz.v
; show game_get_speed(0)
        push.d 0.0
        conv.d.v
        call.i game_get_speed/1
        call.i show_debug_message/1
        popz.v
; show window_post_message(1)
        push.d 1.0
        conv.d.v
        call.i window_post_message/1
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
