; Generated from other_room.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; show ["step", glob_f, room_get_name(bltn_room)]
        pushbltn.v room
        call.i room_get_name/1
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
; do room_set_width(1, 100)
        push.d 100.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_set_width/2
        popz.v
; do room_set_height(1, 70)
        push.d 70.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_set_height/2
        popz.v
; do room_set_persistent(1, True)
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        call.i room_set_persistent/2
        popz.v
; do room_set_view_enabled(1, True)
        push.b true
        conv.b.v
        push.d 1.0
        conv.d.v
        call.i room_set_view_enabled/2
        popz.v
; do room_set_viewport(1, 0, True, 4, 5, 40, 30)
        push.d 30.0
        conv.d.v
        push.d 40.0
        conv.d.v
        push.d 5.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.b true
        conv.b.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_set_viewport/7
        popz.v
; let glob_id = room_instance_add(1, 7.9, 8.2, glob_Q)
        push.v global.Q
        push.d 8.2
        conv.d.v
        push.d 7.9
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i room_instance_add/4
        pop.v.v global.id
; show [instance_exists(glob_id), instance_number(glob_Q)]
        push.v global.Q
        call.i instance_number/1
        push.v global.id
        call.i instance_exists/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_0:
; if glob_f == 2
        push.v global.f
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; show [bltn_room_width, bltn_room_height, bltn_view_enabled, bltn_room_persistent]
        pushbltn.v room_persistent
        pushbltn.v view_enabled
        pushbltn.v room_height
        pushbltn.v room_width
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [view_get_visible(0), view_get_xport(0), view_get_yport(0), view_get_wport(0), view_get_hport(0)]
        push.d 0.0
        conv.d.v
        call.i view_get_hport/1
        push.d 0.0
        conv.d.v
        call.i view_get_wport/1
        push.d 0.0
        conv.d.v
        call.i view_get_yport/1
        push.d 0.0
        conv.d.v
        call.i view_get_xport/1
        push.d 0.0
        conv.d.v
        call.i view_get_visible/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; let q = instance_find(glob_Q, 0)
        push.d 0.0
        conv.d.v
        push.v global.Q
        call.i instance_find/2
        pop.v.v local.q
; show [instance_number(glob_Q), q.x, q.y, real(q.id) - real(glob_id)]
        pushloc.v q
        pushi.e -9
        push.v stack.id
        call.i real/1
        push.v global.id
        call.i real/1
        sub.v.v
        pushloc.v q
        pushi.e -9
        push.v stack.y
        pushloc.v q
        pushi.e -9
        push.v stack.x
        push.v global.Q
        call.i instance_number/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; set q.x = 11
        push.d 11.0
        conv.d.v
        pushloc.v q
        pushi.e -9
        pop.v.v stack.x
; do room_goto(0)
        push.d 0.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_1:
; if glob_f == 3
        push.v global.f
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_2:
; if glob_f == 4
        push.v global.f
        push.d 4.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_3
; entered again as the persistent room it was left
; show [instance_number(glob_Q), instance_find(glob_Q, 0).x]
        push.d 0.0
        conv.d.v
        push.v global.Q
        call.i instance_find/2
        pushi.e -9
        push.v stack.x
        push.v global.Q
        call.i instance_number/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_3:
