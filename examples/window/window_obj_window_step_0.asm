; Generated from window.gold: each statement is the comment above its code.
; let glob_frames = glob_frames + 1
        push.v global.frames
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v global.frames
; if glob_frames == 9
        push.v global.frames
        push.d 9.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; do screen_save("shot.png")
        push.s "shot.png"
        conv.s.v
        call.i screen_save/1
        popz.v
; let shot = sprite_add("shot.png", 1, 0, 0, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.s "shot.png"
        conv.s.v
        call.i sprite_add/6
        pop.v.v local.shot
; show "shot " + string(sprite_get_width(shot)) + "x" + string(sprite_get_height(shot))
        push.s "shot "
        conv.s.v
        pushloc.v shot
        call.i sprite_get_width/1
        call.i string/1
        add.v.v
        push.s "x"
        conv.s.v
        add.v.v
        pushloc.v shot
        call.i sprite_get_height/1
        call.i string/1
        add.v.v
        call.i show_debug_message/1
        popz.v
if_end_0:
