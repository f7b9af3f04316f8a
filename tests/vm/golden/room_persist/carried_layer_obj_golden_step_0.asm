; Generated from carried_layer.gold: each statement is the comment above its code.
; let glob_f = glob_f + 1
        push.v global.f
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.f
; show [room_get_name(bltn_room), layer_get_name(self.layer), self.depth, layer_get_depth(self.layer), layer_exists("Actors"), layer_exists("Other")]
        push.s "Other"
        conv.s.v
        call.i layer_exists/1
        push.s "Actors"
        conv.s.v
        call.i layer_exists/1
        push.v self.layer
        call.i layer_get_depth/1
        push.v self.depth
        push.v self.layer
        call.i layer_get_name/1
        pushbltn.v room
        call.i room_get_name/1
        call.i @@NewVXLArray@@/6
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
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_1:
