; Generated from debug_view_values.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; controls over variables whose values the number conversions refuse: the overlay's frames draw
; them as unreadable and the game runs on
; let self.hp = "abc"
        push.s "abc"
        conv.s.v
        pop.v.v self.hp
; let self.fr = nan
        push.d nan
        conv.d.v
        pop.v.v self.fr
; let self.sp = "zz"
        push.s "zz"
        conv.s.v
        pop.v.v self.sp
; let self.ar = [1, 2]
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i @@NewVXLArray@@/2
        pop.v.v self.ar
; let self.num = "12"
        push.s "12"
        conv.s.v
        pop.v.v self.num
; let r = ref_create(self.id, "hp")
        push.s "hp"
        conv.s.v
        push.v self.id
        call.i ref_create/2
        pop.v.v local.r
; do dbg_slider_int(r)
        pushloc.v r
        call.i dbg_slider_int/1
        popz.v
; do dbg_slider(r, 0, 10, "s", 1)
        push.d 1.0
        conv.d.v
        push.s "s"
        conv.s.v
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        pushloc.v r
        call.i dbg_slider/5
        popz.v
; do dbg_slider(ref_create(self.id, "ar"))
        push.s "ar"
        conv.s.v
        push.v self.id
        call.i ref_create/2
        call.i dbg_slider/1
        popz.v
; do dbg_checkbox(r)
        pushloc.v r
        call.i dbg_checkbox/1
        popz.v
; do dbg_colour(r)
        pushloc.v r
        call.i dbg_colour/1
        popz.v
; do dbg_drop_down(r, "a,b")
        push.s "a,b"
        conv.s.v
        pushloc.v r
        call.i dbg_drop_down/2
        popz.v
; do dbg_drop_down(r, ["abc", "x"])
        push.s "x"
        conv.s.v
        push.s "abc"
        conv.s.v
        call.i @@NewVXLArray@@/2
        pushloc.v r
        call.i dbg_drop_down/2
        popz.v
; do dbg_sprite(ref_create(self.id, "sp"), ref_create(self.id, "fr"))
        push.s "fr"
        conv.s.v
        push.v self.id
        call.i ref_create/2
        push.s "sp"
        conv.s.v
        push.v self.id
        call.i ref_create/2
        call.i dbg_sprite/2
        popz.v
; do dbg_slider(ref_create(self.id, "num"))
        push.s "num"
        conv.s.v
        push.v self.id
        call.i ref_create/2
        call.i dbg_slider/1
        popz.v
; an element chosen by a reference to that text, from a reference and from the variable
; do dbg_slider(ref_create(ref_create(self.id, "ar"), r))
        pushloc.v r
        push.s "ar"
        conv.s.v
        push.v self.id
        call.i ref_create/2
        call.i ref_create/2
        call.i dbg_slider/1
        popz.v
; do dbg_slider(ref_create(self.id, "ar", r))
        pushloc.v r
        push.s "ar"
        conv.s.v
        push.v self.id
        call.i ref_create/3
        call.i dbg_slider/1
        popz.v
; do show_debug_overlay(True)
        push.b true
        conv.b.v
        call.i show_debug_overlay/1
        popz.v
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
; show is_debug_overlay_open()
        call.i is_debug_overlay_open/0
        call.i show_debug_message/1
        popz.v
