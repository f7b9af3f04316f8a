; Draw event: every particle system there is, by part_system_drawit (the room does not draw layers
; yet). Each statement is the comment above its code.
; for i 8
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_0:
        pushloc.v i
        push.d 8.0
        conv.d.v
        set.v.v lt
        bf for_end_0
; if part_system_exists(i)
        pushloc.v i
        call.i part_system_exists/1
        conv.v.b
        bf if_end_1
; do part_system_drawit(i)
        pushloc.v i
        call.i part_system_drawit/1
        popz.v
if_end_1:
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_0
for_end_0:
