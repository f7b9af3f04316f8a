; Generated from created_while_inserting.gold: each statement is the comment above its code.
; let t = variable_instance_get(self.id, "tag")
        push.s "tag"
        conv.s.v
        push.v self.id
        call.i variable_instance_get/2
        pop.v.v local.t
; show ["create", t]
        pushloc.v t
        push.s "create"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; if t == 1
        pushloc.v t
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do flexpanel_delete_node(glob_a, True)
        push.b true
        conv.b.v
        push.v global.a
        call.i flexpanel_delete_node/2
        popz.v
if_end_0:
; if t == 3
        pushloc.v t
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do layer_destroy("hud")
        push.s "hud"
        conv.s.v
        call.i layer_destroy/1
        popz.v
if_end_1:
