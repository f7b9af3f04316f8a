; Generated from timelines.gold: each statement is the comment above its code.
; show ["step", glob_f, self.timeline_position]
        push.v self.timeline_position
        push.v global.f
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; if glob_f == 1
        push.v global.f
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; let self.timeline_position = 15
        push.d 15.0
        conv.d.v
        pop.v.v self.timeline_position
if_end_0:
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; the script-made timeline, run backwards from 12: moments at t with p + speed < t <= p
; let self.timeline_index = glob_t
        push.v global.t
        pop.v.v self.timeline_index
; let self.timeline_position = 12
        push.d 12.0
        conv.d.v
        pop.v.v self.timeline_position
; let self.timeline_speed = -4
        push.d -4.0
        conv.d.v
        pop.v.v self.timeline_speed
if_end_1:
; if glob_f == 6
        push.v global.f
        push.d 6.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; deleting a timeline moves the later ones down one index; the count stays
; let extra = timeline_add()
        call.i timeline_add/0
        pop.v.v local.extra
; show [timeline_get_name(1), timeline_get_name(2)]
        push.d 2.0
        conv.d.v
        call.i timeline_get_name/1
        push.d 1.0
        conv.d.v
        call.i timeline_get_name/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do timeline_delete(0)
        push.d 0.0
        conv.d.v
        call.i timeline_delete/1
        popz.v
; show [timeline_get_name(0), timeline_get_name(1), timeline_exists(2), timeline_size(0)]
        push.d 0.0
        conv.d.v
        call.i timeline_size/1
        push.d 2.0
        conv.d.v
        call.i timeline_exists/1
        push.d 1.0
        conv.d.v
        call.i timeline_get_name/1
        push.d 0.0
        conv.d.v
        call.i timeline_get_name/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try timeline_delete(2)
        push.i -1
        conv.i.v
        push.i &try_catch_3
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 2.0
        conv.d.v
        call.i timeline_delete/1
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
