; Generated from step_order.gold: each statement is the comment above its code.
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
; made in a step event: no step event in this pass, but this pass's end step
; do instance_create_depth(0, 30, 0, asset_get_index("obj_late"))
        push.s "obj_late"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
if_end_0:
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; set glob_w.hspeed = -10
        push.d -10.0
        conv.d.v
        push.v global.w
        pushi.e -9
        pop.v.v stack.hspeed
if_end_1:
; if glob_f == 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; set glob_w.hspeed = 10
        push.d 10.0
        conv.d.v
        push.v global.w
        pushi.e -9
        pop.v.v stack.hspeed
if_end_2:
; if glob_f == 7
        push.v global.f
        push.d 7.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_3:
