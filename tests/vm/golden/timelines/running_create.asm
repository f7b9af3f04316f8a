; Generated from running.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; timelines made at run time, played by two instances at once: fractional and negative speeds,
; loops, positions moved by scripts in both directions, and moments added or cleared while a
; timeline runs. Moment scripts run with the playing instance as self
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; let t = timeline_add()
        call.i timeline_add/0
        pop.v.v local.t
; do timeline_moment_add_script(t, 4, scr_m4)
        push.i @scr_m4
        conv.i.v
        push.d 4.0
        conv.d.v
        pushloc.v t
        call.i timeline_moment_add_script/3
        popz.v
; do timeline_moment_add_script(t, 0, scr_m0)
        push.i @scr_m0
        conv.i.v
        push.d 0.0
        conv.d.v
        pushloc.v t
        call.i timeline_moment_add_script/3
        popz.v
; do timeline_moment_add_script(t, 2.7, scr_m2)
        push.i @scr_m2
        conv.i.v
        push.d 2.7
        conv.d.v
        pushloc.v t
        call.i timeline_moment_add_script/3
        popz.v
; do timeline_moment_add_script(t, 1, scr_m1)
        push.i @scr_m1
        conv.i.v
        push.d 1.0
        conv.d.v
        pushloc.v t
        call.i timeline_moment_add_script/3
        popz.v
; show [timeline_size(t), timeline_max_moment(t)]
        pushloc.v t
        call.i timeline_max_moment/1
        pushloc.v t
        call.i timeline_size/1
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let glob_t = t
        pushloc.v t
        pop.v.v global.t
; g: speed 0.5 and looping; o: speed 1, no loop, on the same timeline
; let self.who = "g"
        push.s "g"
        conv.s.v
        pop.v.v self.who
; let self.timeline_index = t
        pushloc.v t
        pop.v.v self.timeline_index
; let self.timeline_speed = 0.5
        push.d 0.5
        conv.d.v
        pop.v.v self.timeline_speed
; let self.timeline_loop = True
        push.b true
        conv.b.v
        pop.v.v self.timeline_loop
; let self.timeline_running = True
        push.b true
        conv.b.v
        pop.v.v self.timeline_running
; let glob_o = instance_create_depth(0, 0, 0, asset_get_index("obj_other"))
        push.s "obj_other"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.o
; set glob_o.who = "o"
        push.s "o"
        conv.s.v
        push.v global.o
        pushi.e -9
        pop.v.v stack.who
; set glob_o.timeline_index = t
        pushloc.v t
        push.v global.o
        pushi.e -9
        pop.v.v stack.timeline_index
; set glob_o.timeline_running = True
        push.b true
        conv.b.v
        push.v global.o
        pushi.e -9
        pop.v.v stack.timeline_running
