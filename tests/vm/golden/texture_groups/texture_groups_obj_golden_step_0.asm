; Generated from texture_groups.gold: each statement is the comment above its code.
; let glob_frames = glob_frames + 1
        push.v global.frames
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frames
; if glob_frames == 250
        push.v global.frames
        push.d 250.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; show "the group did not load"
        push.s "the group did not load"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_0:
; if texturegroup_get_status("tg_dyn") == 2
        push.s "tg_dyn"
        conv.s.v
        call.i texturegroup_get_status/1
        push.d 2.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; show "loaded"
        push.s "loaded"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; do texture_prefetch("tg_dyn")
        push.s "tg_dyn"
        conv.s.v
        call.i texture_prefetch/1
        popz.v
; show [texturegroup_get_status("tg_dyn"), texture_is_ready("tg_dyn")]
        push.s "tg_dyn"
        conv.s.v
        call.i texture_is_ready/1
        push.s "tg_dyn"
        conv.s.v
        call.i texturegroup_get_status/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; level 1: flush and unpack lines for textures of a group only
; do texture_debug_messages(1)
        push.d 1.0
        conv.d.v
        call.i texture_debug_messages/1
        popz.v
; do texture_flush("tg_dyn")
        push.s "tg_dyn"
        conv.s.v
        call.i texture_flush/1
        popz.v
; show texture_is_ready("tg_dyn")
        push.s "tg_dyn"
        conv.s.v
        call.i texture_is_ready/1
        call.i show_debug_message/1
        popz.v
; show sprite_prefetch(asset_get_index("spr_dyn"))
        push.s "spr_dyn"
        conv.s.v
        call.i asset_get_index/1
        call.i sprite_prefetch/1
        call.i show_debug_message/1
        popz.v
; show texture_is_ready("tg_dyn")
        push.s "tg_dyn"
        conv.s.v
        call.i texture_is_ready/1
        call.i show_debug_message/1
        popz.v
; show sprite_flush(asset_get_index("spr_loose"))
        push.s "spr_loose"
        conv.s.v
        call.i asset_get_index/1
        call.i sprite_flush/1
        call.i show_debug_message/1
        popz.v
; level 2: textures of no group too
; do texture_debug_messages(2)
        push.d 2.0
        conv.d.v
        call.i texture_debug_messages/1
        popz.v
; show sprite_prefetch_multi([asset_get_index("spr_loose"), asset_get_index("spr_in")])
        push.s "spr_in"
        conv.s.v
        call.i asset_get_index/1
        push.s "spr_loose"
        conv.s.v
        call.i asset_get_index/1
        call.i @@NewVXLArray@@/2
        call.i sprite_prefetch_multi/1
        call.i show_debug_message/1
        popz.v
; show sprite_flush(asset_get_index("spr_loose"))
        push.s "spr_loose"
        conv.s.v
        call.i asset_get_index/1
        call.i sprite_flush/1
        call.i show_debug_message/1
        popz.v
; do texture_debug_messages(0)
        push.d 0.0
        conv.d.v
        call.i texture_debug_messages/1
        popz.v
; show sprite_flush_multi([asset_get_index("spr_dyn")])
        push.s "spr_dyn"
        conv.s.v
        call.i asset_get_index/1
        call.i @@NewVXLArray@@/1
        call.i sprite_flush_multi/1
        call.i show_debug_message/1
        popz.v
; show texture_is_ready("tg_dyn")
        push.s "tg_dyn"
        conv.s.v
        call.i texture_is_ready/1
        call.i show_debug_message/1
        popz.v
; show [sprite_prefetch_multi("spr_dyn"), sprite_flush_multi(3)]
        push.d 3.0
        conv.d.v
        call.i sprite_flush_multi/1
        push.s "spr_dyn"
        conv.s.v
        call.i sprite_prefetch_multi/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; try sprite_prefetch(99)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 99.0
        conv.d.v
        call.i sprite_prefetch/1
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_2
try_catch_2:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_2:
; unloading frees the pages: unloaded again
; show texturegroup_unload("tg_dyn")
        push.s "tg_dyn"
        conv.s.v
        call.i texturegroup_unload/1
        call.i show_debug_message/1
        popz.v
; show [texturegroup_get_status("tg_dyn"), texture_is_ready("tg_dyn")]
        push.s "tg_dyn"
        conv.s.v
        call.i texture_is_ready/1
        push.s "tg_dyn"
        conv.s.v
        call.i texturegroup_get_status/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; a load right after the unload is taken (the cancelled request does not count as pending)
; show texturegroup_load("tg_dyn", False)
        push.b false
        conv.b.v
        push.s "tg_dyn"
        conv.s.v
        call.i texturegroup_load/2
        call.i show_debug_message/1
        popz.v
; show texturegroup_get_status("tg_dyn")
        push.s "tg_dyn"
        conv.s.v
        call.i texturegroup_get_status/1
        call.i show_debug_message/1
        popz.v
; show texturegroup_set_mode(True, False, 999)
        push.d 999.0
        conv.d.v
        push.b false
        conv.b.v
        push.b true
        conv.b.v
        call.i texturegroup_set_mode/3
        call.i show_debug_message/1
        popz.v
; show texturegroup_set_mode(False)
        push.b false
        conv.b.v
        call.i texturegroup_set_mode/1
        call.i show_debug_message/1
        popz.v
; finish
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
if_end_1:
