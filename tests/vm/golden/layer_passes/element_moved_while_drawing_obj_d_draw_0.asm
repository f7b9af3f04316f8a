; Generated from element_moved_while_drawing.gold: each statement is the comment above its code.
; show ["draw", self.tag, layer_get_name(self.layer)]
        push.v self.layer
        call.i layer_get_name/1
        push.v self.tag
        push.s "draw"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; if self.tag == 2
        push.v self.tag
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do layer_add_instance(glob_b, self.id)
        push.v self.id
        push.v global.b
        call.i layer_add_instance/2
        popz.v
if_end_0:
