; Generated from files.gold: each statement is the comment above its code.
; if glob_frames < 30
        push.v global.frames
        push.d 30.0
        conv.d.v
        set.v.v lt
        conv.b.v
        conv.v.b
        bf if_end_0
; if gif_add_surface(glob_gif, bltn_application_surface, 3) == 0
        push.d 3.0
        conv.d.v
        pushbltn.v application_surface
        push.v global.gif
        call.i gif_add_surface/3
        push.d 0.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; let glob_added = glob_added + 1
        push.v global.added
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.added
if_end_1:
; let glob_frames = glob_frames + 1
        push.v global.frames
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frames
; if glob_frames == 30
        push.v global.frames
        push.d 30.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_2
; do gif_save(glob_gif, "files_demo/first_frames.gif")
        push.s "files_demo/first_frames.gif"
        conv.s.v
        push.v global.gif
        call.i gif_save/2
        popz.v
; let b = buffer_load("files_demo/first_frames.gif")
        push.s "files_demo/first_frames.gif"
        conv.s.v
        call.i buffer_load/1
        pop.v.v local.b
; let header = ""
        push.s ""
        conv.s.v
        pop.v.v local.header
; for i 6
        push.d 0.0
        conv.d.v
        pop.v.v local.i
for_top_3:
        pushloc.v i
        push.d 6.0
        conv.d.v
        set.v.v lt
        bf for_end_3
; let header = header + chr(buffer_peek(b, i, 1))
        pushloc.v header
        push.d 1.0
        conv.d.v
        pushloc.v i
        pushloc.v b
        call.i buffer_peek/3
        call.i chr/1
        add.v.v
        pop.v.v local.header
        pushloc.v i
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v local.i
        b for_top_3
for_end_3:
; show "gif:      " + string(glob_added) + " of 30 frames recorded, file starts " + header + ", " + string(buffer_get_size(b)) + " bytes"
        push.s "gif:      "
        conv.s.v
        push.v global.added
        call.i string/1
        add.v.v
        push.s " of 30 frames recorded, file starts "
        conv.s.v
        add.v.v
        pushloc.v header
        add.v.v
        push.s ", "
        conv.s.v
        add.v.v
        pushloc.v b
        call.i buffer_get_size/1
        call.i string/1
        add.v.v
        push.s " bytes"
        conv.s.v
        add.v.v
        call.i show_debug_message/1
        popz.v
; do buffer_delete(b)
        pushloc.v b
        call.i buffer_delete/1
        popz.v
if_end_2:
if_end_0:
; if glob_frames == 30
        push.v global.frames
        push.d 30.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_4
; if glob_zip_done == 1
        push.v global.zip_done
        push.d 1.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_5
; show "done"
        push.s "done"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; do game_end()
        call.i game_end/0
        popz.v
if_end_5:
if_end_4:
