; Generated from inherit.gold: each statement is the comment above its code.
; an inherited step event runs for the child as well
; if glob_f == 1
        push.v global.f
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show ["step", object_get_name(self.object_index)]
        push.v self.object_index
        call.i object_get_name/1
        push.s "step"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
if_end_0:
