; Generated from debugviews.gold: each statement is the comment above its code.
; The debug-views demo: the ball's own variables bound to one control of every kind, in a view the
; game builds from script. The slider moves the ball, the check box hides it, the drop-down picks
; its frame, the colour tints it; a watch follows its y, the button nudges it down, the text field
; renames it and the sprite button steps its frame.
; let self.label = "ball"
        push.s "ball"
        conv.s.v
        pop.v.v self.label
; let glob_ball = instance_find(asset_get_index("obj_ball"), 0)
        push.d 0.0
        conv.d.v
        push.s "obj_ball"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_find/2
        pop.v.v global.ball
; let self.nudges = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.nudges
; let v = dbg_view("Ball", True, 300, 30, 330, 420)
        push.d 420.0
        conv.d.v
        push.d 330.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 300.0
        conv.d.v
        push.b true
        conv.b.v
        push.s "Ball"
        conv.s.v
        call.i dbg_view/6
        pop.v.v local.v
; let s = dbg_section("Place")
        push.s "Place"
        conv.s.v
        call.i dbg_section/1
        pop.v.v local.s
; do dbg_slider(ref_create(-1, "x"), 0, 600, "x", 10)
        push.d 10.0
        conv.d.v
        push.s "x"
        conv.s.v
        push.d 600.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "x"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i ref_create/2
        call.i dbg_slider/5
        popz.v
; do dbg_slider_int(ref_create(-1, "y"), 0, 480)
        push.d 480.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.s "y"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i ref_create/2
        call.i dbg_slider_int/3
        popz.v
; do dbg_watch(ref_create(-1, "y"), "y now")
        push.s "y now"
        conv.s.v
        push.s "y"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i ref_create/2
        call.i dbg_watch/2
        popz.v
; do dbg_button("Nudge", scr_nudge)
        push.i @scr_nudge
        conv.i.v
        push.s "Nudge"
        conv.s.v
        call.i dbg_button/2
        popz.v
; do dbg_same_line()
        call.i dbg_same_line/0
        popz.v
; do dbg_text(ref_create(-1, "nudges"))
        push.s "nudges"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i ref_create/2
        call.i dbg_text/1
        popz.v
; let s = dbg_section("Look")
        push.s "Look"
        conv.s.v
        call.i dbg_section/1
        pop.v.v local.s
; do dbg_checkbox(ref_create(-1, "visible"), "shown")
        push.s "shown"
        conv.s.v
        push.s "visible"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i ref_create/2
        call.i dbg_checkbox/2
        popz.v
; do dbg_drop_down(ref_create(-1, "image_index"), "red,green", "frame")
        push.s "frame"
        conv.s.v
        push.s "red,green"
        conv.s.v
        push.s "image_index"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i ref_create/2
        call.i dbg_drop_down/3
        popz.v
; do dbg_colour(ref_create(-1, "image_blend"), "tint")
        push.s "tint"
        conv.s.v
        push.s "image_blend"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i ref_create/2
        call.i dbg_colour/2
        popz.v
; do dbg_text_separator("picture", 1)
        push.d 1.0
        conv.d.v
        push.s "picture"
        conv.s.v
        call.i dbg_text_separator/2
        popz.v
; do dbg_sprite(ref_create(-1, "sprite_index"), ref_create(-1, "image_index"), "sprite")
        push.s "sprite"
        conv.s.v
        push.s "image_index"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i ref_create/2
        push.s "sprite_index"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i ref_create/2
        call.i dbg_sprite/3
        popz.v
; do dbg_sprite_button(scr_next_frame, ref_create(-1, "sprite_index"), ref_create(-1, "image_index"))
        push.s "image_index"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i ref_create/2
        push.s "sprite_index"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i ref_create/2
        push.i @scr_next_frame
        conv.i.v
        call.i dbg_sprite_button/3
        popz.v
; do dbg_text_input(ref_create(-1, "label"), "name")
        push.s "name"
        conv.s.v
        push.s "label"
        conv.s.v
        push.d -1.0
        conv.d.v
        call.i ref_create/2
        call.i dbg_text_input/2
        popz.v
; show "debug views built: " + string(dbg_view_exists(v)) + " " + string(dbg_section_exists(s))
        push.s "debug views built: "
        conv.s.v
        pushloc.v v
        call.i dbg_view_exists/1
        call.i string/1
        add.v.v
        push.s " "
        conv.s.v
        add.v.v
        pushloc.v s
        call.i dbg_section_exists/1
        call.i string/1
        add.v.v
        call.i show_debug_message/1
        popz.v
