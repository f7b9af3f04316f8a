; Generated from particles.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; Particle systems from byte code: handles and their errors, streams whose numbers are truncated,
; the step every system takes after the frame's step events, depth moves at the end of the pass,
; the automatic-update flag and the info struct.
; let glob_t = part_type_create()
        call.i part_type_create/0
        pop.v.v global.t
; do part_type_life(glob_t, 3, 3)
        push.d 3.0
        conv.d.v
        push.d 3.0
        conv.d.v
        push.v global.t
        call.i part_type_life/3
        popz.v
; do part_type_speed(glob_t, 2, 2, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.v global.t
        call.i part_type_speed/5
        popz.v
; let glob_ps = part_system_create()
        call.i part_system_create/0
        pop.v.v global.ps
; let glob_em = part_emitter_create(glob_ps)
        push.v global.ps
        call.i part_emitter_create/1
        pop.v.v global.em
; do part_emitter_region(glob_ps, glob_em, 10, 10, 20, 20, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 20.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.v global.em
        push.v global.ps
        call.i part_emitter_region/8
        popz.v
; do part_emitter_stream(glob_ps, glob_em, glob_t, 2.9)
        push.d 2.9
        conv.d.v
        push.v global.t
        push.v global.em
        push.v global.ps
        call.i part_emitter_stream/4
        popz.v
; show [part_type_exists(glob_t), part_system_exists(glob_ps), part_emitter_exists(glob_ps, glob_em), part_particles_count(glob_ps)]
        push.v global.ps
        call.i part_particles_count/1
        push.v global.em
        push.v global.ps
        call.i part_emitter_exists/2
        push.v global.ps
        call.i part_system_exists/1
        push.v global.t
        call.i part_type_exists/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [part_type_exists(-1), part_system_exists(7), part_emitter_exists(glob_ps, 3), particle_exists(0)]
        push.d 0.0
        conv.d.v
        call.i particle_exists/1
        push.d 3.0
        conv.d.v
        push.v global.ps
        call.i part_emitter_exists/2
        push.d 7.0
        conv.d.v
        call.i part_system_exists/1
        push.d -1.0
        conv.d.v
        call.i part_type_exists/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; strict handles, units and layers raise; lenient ones are silent
; try part_system_clear(7)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 7.0
        conv.d.v
        call.i part_system_clear/1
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
; try part_type_life(99, 1, 2)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 99.0
        conv.d.v
        call.i part_type_life/3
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
; try part_emitter_enable(glob_ps, 4, True)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.b true
        conv.b.v
        push.d 4.0
        conv.d.v
        push.v global.ps
        call.i part_emitter_enable/3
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
; try part_emitter_delay(glob_ps, glob_em, 1, 1, 2)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.v global.em
        push.v global.ps
        call.i part_emitter_delay/5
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
; try part_system_layer(glob_ps, "Nowhere")
        push.i -1
        conv.i.v
        push.i &try_catch_4
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.s "Nowhere"
        conv.s.v
        push.v global.ps
        call.i part_system_layer/2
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
; try part_system_create(0)
        push.i -1
        conv.i.v
        push.i &try_catch_5
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        call.i part_system_create/1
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
; do part_system_destroy(7)
        push.d 7.0
        conv.d.v
        call.i part_system_destroy/1
        popz.v
; a depth move waits for the end of the event pass
; let glob_l0 = part_system_get_layer(glob_ps)
        push.v global.ps
        call.i part_system_get_layer/1
        pop.v.v global.l0
; do part_system_depth(glob_ps, 100)
        push.d 100.0
        conv.d.v
        push.v global.ps
        call.i part_system_depth/2
        popz.v
; show [part_system_get_layer(glob_ps) == glob_l0, layer_get_depth(glob_l0)]
        push.v global.l0
        call.i layer_get_depth/1
        push.v global.ps
        call.i part_system_get_layer/1
        push.v global.l0
        set.v.v eq
        conv.b.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
