; Generated from assets.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_first", "png": "box16.png"}, {"name": "spr_second", "png": "box16.png"}], "tilesets": [{"name": "ts_walls", "sprite": "spr_second", "tile_count": 2, "columns": 1}]}}
; sprites and tile sets of the data file are found by name, with their kind
; show [asset_get_index("spr_first"), asset_get_index("spr_second"), asset_get_index("ts_walls")]
        push.s "ts_walls"
        conv.s.v
        call.i asset_get_index/1
        push.s "spr_second"
        conv.s.v
        call.i asset_get_index/1
        push.s "spr_first"
        conv.s.v
        call.i asset_get_index/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [asset_get_type("spr_first"), asset_get_type("spr_second"), asset_get_type("ts_walls")]
        push.s "ts_walls"
        conv.s.v
        call.i asset_get_type/1
        push.s "spr_second"
        conv.s.v
        call.i asset_get_type/1
        push.s "spr_first"
        conv.s.v
        call.i asset_get_type/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; the reference round-trips through the index and the name
; let s = asset_get_index("spr_second")
        push.s "spr_second"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v local.s
; show [asset_get_index(s), asset_get_type(s), asset_get_index("spr_first") == 0]
        push.s "spr_first"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        set.v.v eq
        conv.b.v
        pushloc.v s
        call.i asset_get_type/1
        pushloc.v s
        call.i asset_get_index/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; names are exact: another case, or a prefix, finds nothing
; show [asset_get_index("SPR_FIRST"), asset_get_index("spr_"), asset_get_type("spr_")]
        push.s "spr_"
        conv.s.v
        call.i asset_get_type/1
        push.s "spr_"
        conv.s.v
        call.i asset_get_index/1
        push.s "SPR_FIRST"
        conv.s.v
        call.i asset_get_index/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; the ids of a kind
; show array_length(asset_get_ids(1))
        push.d 1.0
        conv.d.v
        call.i asset_get_ids/1
        call.i array_length/1
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
