; Generated from running.gold: each statement is the comment above its code.
; show ["step", glob_f, self.timeline_position, glob_o.timeline_position]
        push.v global.o
        pushi.e -9
        push.v stack.timeline_position
        push.v self.timeline_position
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
; a moment added ahead of o while it runs is played when o passes it
; do timeline_moment_add_script(glob_t, 6, scr_m6)
        push.i @scr_m6
        conv.i.v
        push.d 6.0
        conv.d.v
        push.v global.t
        call.i timeline_moment_add_script/3
        popz.v
if_end_0:
; if glob_f == 8
        push.v global.f
        push.d 8.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; o jumps back with speed 1: the moments from its new place play again
; set glob_o.timeline_position = 1
        push.d 1.0
        conv.d.v
        push.v global.o
        pushi.e -9
        pop.v.v stack.timeline_position
if_end_1:
; if glob_f == 10
        push.v global.f
        push.d 10.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; o runs backwards at -1.5 from 6.5, and g's position jumps back with speed 0: nothing plays for g
; set glob_o.timeline_speed = -1.5
        push.d -1.5
        conv.d.v
        push.v global.o
        pushi.e -9
        pop.v.v stack.timeline_speed
; set glob_o.timeline_position = 6.5
        push.d 6.5
        conv.d.v
        push.v global.o
        pushi.e -9
        pop.v.v stack.timeline_position
; let self.timeline_speed = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.timeline_speed
; let self.timeline_position = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.timeline_position
if_end_2:
; if glob_f == 14
        push.v global.f
        push.d 14.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; a cleared timeline plays nothing and holds the positions; a stopped timeline holds its position
; do timeline_clear(glob_t)
        push.v global.t
        call.i timeline_clear/1
        popz.v
; set glob_o.timeline_running = False
        push.b false
        conv.b.v
        push.v global.o
        pushi.e -9
        pop.v.v stack.timeline_running
if_end_3:
; if glob_f == 16
        push.v global.f
        push.d 16.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_4:
