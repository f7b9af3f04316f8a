; Generated from tilesets.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_box", "png": "box16.png"}], "tilesets": [{"name": "ts_anim", "sprite": "spr_box", "tile_width": 8, "tile_height": 8, "separator_x": 1, "separator_y": 2, "columns": 2, "tile_count": 5, "frame_count": 3, "frame_length": 100000, "frames": [0, 0, 0, 1, 1, 1, 2, 0, 0, 3, 4, 5, 4, 1, 0]}]}}
; tile set 0: 5 tiles of 3 frames; tile 3 animates 3, 4, 5 and tile 4 shows 4 then 1; the others stay themselves
; show [tileset_get_name(0), tileset_get_name(3), tileset_get_name(-1)]
        push.d -1.0
        conv.d.v
        call.i tileset_get_name/1
        push.d 3.0
        conv.d.v
        call.i tileset_get_name/1
        push.d 0.0
        conv.d.v
        call.i tileset_get_name/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; let info = tileset_get_info(0)
        push.d 0.0
        conv.d.v
        call.i tileset_get_info/1
        pop.v.v local.info
; show [info.width, info.height, info.tile_width, info.tile_height, info.tile_horizontal_separator, info.tile_vertical_separator]
        pushloc.v info
        pushi.e -9
        push.v stack.tile_vertical_separator
        pushloc.v info
        pushi.e -9
        push.v stack.tile_horizontal_separator
        pushloc.v info
        pushi.e -9
        push.v stack.tile_height
        pushloc.v info
        pushi.e -9
        push.v stack.tile_width
        pushloc.v info
        pushi.e -9
        push.v stack.height
        pushloc.v info
        pushi.e -9
        push.v stack.width
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show [info.tile_columns, info.tile_count, info.frame_count, info.frame_length_ms]
        pushloc.v info
        pushi.e -9
        push.v stack.frame_length_ms
        pushloc.v info
        pushi.e -9
        push.v stack.frame_count
        pushloc.v info
        pushi.e -9
        push.v stack.tile_count
        pushloc.v info
        pushi.e -9
        push.v stack.tile_columns
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show info.frames
        pushloc.v info
        pushi.e -9
        push.v stack.frames
        call.i show_debug_message/1
        popz.v
; show [is_struct(tileset_get_info(3)), is_struct(tileset_get_info(0))]
        push.d 0.0
        conv.d.v
        call.i tileset_get_info/1
        call.i is_struct/1
        push.d 3.0
        conv.d.v
        call.i tileset_get_info/1
        call.i is_struct/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
