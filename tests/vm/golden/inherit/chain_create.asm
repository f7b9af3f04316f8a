; Generated from chain.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; obj_c and obj_c2 are children of obj_p, a child of obj_g. The running event's owner, not self's
; object, names the parent that event_inherited asks: an event a child takes over from its parent
; goes on to the grandparent, and a parent that lacks the event passes the call on to its own parent
; let c = instance_create_depth(0, 0, 0, asset_get_index("obj_c"))
        push.s "obj_c"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.c
; let c2 = instance_create_depth(0, 0, 0, asset_get_index("obj_c2"))
        push.s "obj_c2"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v local.c2
; obj_c's own user event 0; obj_p has none, so obj_g's runs, and obj_g has no parent
; with c
        pushloc.v c
        conv.v.i
        pushenv with_end_0
with_body_0:
; do event_user(0)
        push.d 0.0
        conv.d.v
        call.i event_user/1
        popz.v
with_end_0:
        popenv with_body_0
; obj_c2 has no user event 1: obj_p's runs for it, and its event_inherited reaches obj_g's
; with c2
        pushloc.v c2
        conv.v.i
        pushenv with_end_1
with_body_1:
; do event_user(1)
        push.d 1.0
        conv.d.v
        call.i event_user/1
        popz.v
with_end_1:
        popenv with_body_1
; performed as obj_p's event: obj_p lacks user event 0, so obj_g's runs
; with c
        pushloc.v c
        conv.v.i
        pushenv with_end_2
with_body_2:
; show event_perform_object(asset_get_index("obj_p"), 7, 10)
        push.d 10.0
        conv.d.v
        push.d 7.0
        conv.d.v
        push.s "obj_p"
        conv.s.v
        call.i asset_get_index/1
        call.i event_perform_object/3
        call.i show_debug_message/1
        popz.v
with_end_2:
        popenv with_body_2
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
