; Generated from particles.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; two particles a step, each living three steps: the count settles at six (the first step event
; comes before any system step)
; show ["step", glob_f, part_particles_count(glob_ps), layer_get_depth(part_system_get_layer(glob_ps))]
        push.v global.ps
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        push.v global.ps
        call.i part_particles_count/1
        push.v global.f
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; let info = part_system_get_info(glob_ps)
        push.v global.ps
        call.i part_system_get_info/1
        pop.v.v local.info
; let e0 = array_get(info.emitters, 0)
        push.d 0.0
        conv.d.v
        pushloc.v info
        pushi.e -9
        push.v stack.emitters
        call.i array_get/2
        pop.v.v local.e0
; let pt = e0.parttype
        pushloc.v e0
        pushi.e -9
        push.v stack.parttype
        pop.v.v local.pt
; show [info.name, info.xorigin, info.oldtonew, info.global_space, e0.number, e0.mode, e0.xmax, e0.ymin]
        pushloc.v e0
        pushi.e -9
        push.v stack.ymin
        pushloc.v e0
        pushi.e -9
        push.v stack.xmax
        pushloc.v e0
        pushi.e -9
        push.v stack.mode
        pushloc.v e0
        pushi.e -9
        push.v stack.number
        pushloc.v info
        pushi.e -9
        push.v stack.global_space
        pushloc.v info
        pushi.e -9
        push.v stack.oldtonew
        pushloc.v info
        pushi.e -9
        push.v stack.xorigin
        pushloc.v info
        pushi.e -9
        push.v stack.name
        call.i @@NewVXLArray@@/8
        call.i show_debug_message/1
        popz.v
; show [pt.life_min, pt.life_max, pt.speed_min, pt.color1, pt.alpha2, pt.shape]
        pushloc.v pt
        pushi.e -9
        push.v stack.shape
        pushloc.v pt
        pushi.e -9
        push.v stack.alpha2
        pushloc.v pt
        pushi.e -9
        push.v stack.color1
        pushloc.v pt
        pushi.e -9
        push.v stack.speed_min
        pushloc.v pt
        pushi.e -9
        push.v stack.life_max
        pushloc.v pt
        pushi.e -9
        push.v stack.life_min
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
if_end_0:
; without the automatic step (and with the stream stopped) the count holds until a step by hand
; if glob_f == 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do part_emitter_stream(glob_ps, glob_em, glob_t, 0)
        push.d 0.0
        conv.d.v
        push.v global.t
        push.v global.em
        push.v global.ps
        call.i part_emitter_stream/4
        popz.v
; do part_system_automatic_update(glob_ps, False)
        push.b false
        conv.b.v
        push.v global.ps
        call.i part_system_automatic_update/2
        popz.v
if_end_1:
; if glob_f == 6
        push.v global.f
        push.d 6.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; do part_system_update(glob_ps)
        push.v global.ps
        call.i part_system_update/1
        popz.v
; show ["by hand", part_particles_count(glob_ps)]
        push.v global.ps
        call.i part_particles_count/1
        push.s "by hand"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do part_system_destroy(glob_ps)
        push.v global.ps
        call.i part_system_destroy/1
        popz.v
; show part_system_exists(glob_ps)
        push.v global.ps
        call.i part_system_exists/1
        call.i show_debug_message/1
        popz.v
; try part_particles_count(glob_ps)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.v global.ps
        call.i part_particles_count/1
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
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_2:
