; Generated from texture_groups.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; the groups in table order; a group's lists in their stored order; no group: an empty list
; show texturegroup_get_names()
        call.i texturegroup_get_names/0
        call.i show_debug_message/1
        popz.v
; show [texturegroup_get_textures("tg_dyn"), texturegroup_get_sprites("TG_DYN"), texturegroup_get_fonts("tg_dyn"), texturegroup_get_tilesets("tg_dyn")]
        push.s "tg_dyn"
        conv.s.v
        call.i texturegroup_get_tilesets/1
        push.s "tg_dyn"
        conv.s.v
        call.i texturegroup_get_fonts/1
        push.s "TG_DYN"
        conv.s.v
        call.i texturegroup_get_sprites/1
        push.s "tg_dyn"
        conv.s.v
        call.i texturegroup_get_textures/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show texturegroup_get_sprites("nothing")
        push.s "nothing"
        conv.s.v
        call.i texturegroup_get_sprites/1
        call.i show_debug_message/1
        popz.v
; try texturegroup_get_sprites()
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        call.i texturegroup_get_sprites/0
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_0
try_catch_0:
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
try_done_0:
; try texturegroup_get_textures("tg_dyn", 1)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 1.0
        conv.d.v
        push.s "tg_dyn"
        conv.s.v
        call.i texturegroup_get_textures/2
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_1
try_catch_1:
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
try_done_1:
; a default group is loaded from the start and never unloaded
; show texturegroup_load("Default")
        push.s "Default"
        conv.s.v
        call.i texturegroup_load/1
        call.i show_debug_message/1
        popz.v
; show texturegroup_unload("Default")
        push.s "Default"
        conv.s.v
        call.i texturegroup_unload/1
        call.i show_debug_message/1
        popz.v
; show texturegroup_get_status("Default")
        push.s "Default"
        conv.s.v
        call.i texturegroup_get_status/1
        call.i show_debug_message/1
        popz.v
; before loading; names of no group and non-names
; show [texturegroup_get_status("tg_dyn"), texturegroup_get_status("nothing"), texturegroup_get_status(3), texturegroup_unload("nothing"), texturegroup_load(3)]
        push.d 3.0
        conv.d.v
        call.i texturegroup_load/1
        push.s "nothing"
        conv.s.v
        call.i texturegroup_unload/1
        push.d 3.0
        conv.d.v
        call.i texturegroup_get_status/1
        push.s "nothing"
        conv.s.v
        call.i texturegroup_get_status/1
        push.s "tg_dyn"
        conv.s.v
        call.i texturegroup_get_status/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [texture_is_ready("tg_dyn"), texture_is_ready("nothing")]
        push.s "nothing"
        conv.s.v
        call.i texture_is_ready/1
        push.s "tg_dyn"
        conv.s.v
        call.i texture_is_ready/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; loading in the background: loading, and a second request while the first is pending is refused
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
; show texturegroup_load("tg_dyn", False)
        push.b false
        conv.b.v
        push.s "tg_dyn"
        conv.s.v
        call.i texturegroup_load/2
        call.i show_debug_message/1
        popz.v
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
