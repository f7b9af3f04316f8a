; Generated from switched.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; if glob_f == 1
        push.v global.f
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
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
; let self.room_persistent = 0.4
        push.d 0.4
        conv.d.v
        pop.v.v self.room_persistent
; let k = instance_find(glob_K, 0)
        push.d 0.0
        conv.d.v
        push.v global.K
        call.i instance_find/2
        pop.v.v local.k
; set k.x = 9
        push.d 9.0
        conv.d.v
        pushloc.v k
        pushi.e -9
        pop.v.v stack.x
; show ["keep left", bltn_room_persistent]
        pushbltn.v room_persistent
        push.s "keep left"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; do room_goto(2)
        push.d 2.0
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
; let self.room_persistent = 0.6
        push.d 0.6
        conv.d.v
        pop.v.v self.room_persistent
; let k = instance_find(glob_K, 0)
        push.d 0.0
        conv.d.v
        push.v global.K
        call.i instance_find/2
        pop.v.v local.k
; set k.x = 11
        push.d 11.0
        conv.d.v
        pushloc.v k
        pushi.e -9
        pop.v.v stack.x
; show ["plain left", bltn_room_persistent]
        pushbltn.v room_persistent
        push.s "plain left"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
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
; show ["keep again", instance_find(glob_K, 0).x, bltn_room_persistent, room_get_info(1, False, False, False).persistent]
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.d 1.0
        conv.d.v
        call.i room_get_info/4
        pushi.e -9
        push.v stack.persistent
        pushbltn.v room_persistent
        push.d 0.0
        conv.d.v
        push.v global.K
        call.i instance_find/2
        pushi.e -9
        push.v stack.x
        push.s "keep again"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; do room_goto(2)
        push.d 2.0
        conv.d.v
        call.i room_goto/1
        popz.v
if_end_3:
; if glob_f == 5
        push.v global.f
        push.d 5.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; show ["plain again", instance_find(glob_K, 0).x, instance_number(glob_K), bltn_room_persistent, room_get_info(2, False, False, False).persistent]
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.b false
        conv.b.v
        push.d 2.0
        conv.d.v
        call.i room_get_info/4
        pushi.e -9
        push.v stack.persistent
        pushbltn.v room_persistent
        push.v global.K
        call.i instance_number/1
        push.d 0.0
        conv.d.v
        push.v global.K
        call.i instance_find/2
        pushi.e -9
        push.v stack.x
        push.s "plain again"
        conv.s.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_4:
