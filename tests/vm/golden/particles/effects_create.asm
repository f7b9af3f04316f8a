; Generated from effects.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; The legacy effects through byte code: the shared below and above systems (the first two systems
; made), a system per depth shared by the effects at that depth, the particle counts of some kinds
; and sizes (size 7 is medium; rain falls over the room; kind 99 makes nothing), the layer-name
; error, effect_clear leaving the per-depth system alone, and the shared systems reaching depths 50
; and -15000 at the end of the event pass.
; do effect_create_below(0, 10, 10, 1, 255)
        push.d 255.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i effect_create_below/5
        popz.v
; do effect_create_above(3, 10, 10, 1, 255)
        push.d 255.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i effect_create_above/5
        popz.v
; do effect_create_depth(77, 6, 10, 10, 0, 255)
        push.d 255.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 77.0
        conv.d.v
        call.i effect_create_depth/6
        popz.v
; do effect_create_depth(77, 7, 10, 10, 2, 255)
        push.d 255.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 7.0
        conv.d.v
        push.d 77.0
        conv.d.v
        call.i effect_create_depth/6
        popz.v
; do effect_create_depth(77, 99, 10, 10, 2, 255)
        push.d 255.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 99.0
        conv.d.v
        push.d 77.0
        conv.d.v
        call.i effect_create_depth/6
        popz.v
; do effect_create_below(10, 10, 10, 7, 255)
        push.d 255.0
        conv.d.v
        push.d 7.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 10.0
        conv.d.v
        call.i effect_create_below/5
        popz.v
; show [part_particles_count(0), part_particles_count(1), part_particles_count(2), part_system_exists(3)]
        push.d 3.0
        conv.d.v
        call.i part_system_exists/1
        push.d 2.0
        conv.d.v
        call.i part_particles_count/1
        push.d 1.0
        conv.d.v
        call.i part_particles_count/1
        push.d 0.0
        conv.d.v
        call.i part_particles_count/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [layer_get_depth(part_system_get_layer(0)), layer_get_depth(part_system_get_layer(1)), layer_get_depth(part_system_get_layer(2))]
        push.d 2.0
        conv.d.v
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        push.d 1.0
        conv.d.v
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        push.d 0.0
        conv.d.v
        call.i part_system_get_layer/1
        call.i layer_get_depth/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; try effect_create_layer("Nope", 0, 0, 0, 0, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "Nope"
        conv.s.v
        call.i effect_create_layer/6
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
; do effect_clear()
        call.i effect_clear/0
        popz.v
; show [part_particles_count(0), part_particles_count(1), part_particles_count(2)]
        push.d 2.0
        conv.d.v
        call.i part_particles_count/1
        push.d 1.0
        conv.d.v
        call.i part_particles_count/1
        push.d 0.0
        conv.d.v
        call.i part_particles_count/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
