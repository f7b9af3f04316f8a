; Generated from seqevents.gold: each statement is the comment above its code.
; show ["L" + string(self.tag), ds_map_find_value(bltn_event_data, "message"), ds_map_find_value(bltn_event_data, "event_type"), ds_map_find_value(bltn_event_data, "element_id") == glob_A]
        push.s "element_id"
        conv.s.v
        pushbltn.v event_data
        call.i ds_map_find_value/2
        push.v global.A
        set.v.v eq
        conv.b.v
        push.s "event_type"
        conv.s.v
        pushbltn.v event_data
        call.i ds_map_find_value/2
        push.s "message"
        conv.s.v
        pushbltn.v event_data
        call.i ds_map_find_value/2
        push.s "L"
        conv.s.v
        push.v self.tag
        call.i string/1
        add.v.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; if ds_map_find_value(bltn_event_data, "message") == "x"
        push.s "message"
        conv.s.v
        pushbltn.v event_data
        call.i ds_map_find_value/2
        push.s "x"
        conv.s.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; if glob_spawned == 0
        push.v global.spawned
        push.d 0.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; let glob_spawned = 1
        push.d 1.0
        conv.d.v
        pop.v.v global.spawned
; do instance_create_depth(0, 0, 0, asset_get_index("obj_listener"))
        push.s "obj_listener"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        popz.v
if_end_1:
if_end_0:
