; Generated from timelines.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"timelines": [{"name": "tl_data", "moments": [{"time": 0, "asm": "push.s \"tl_data moment 0\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n"}, {"time": 10, "asm": "push.s \"tl_data moment 10\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n"}, {"time": 20, "asm": "push.s \"tl_data moment 20\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n"}]}]}}
; tl_data (timeline 0) has moments at 0, 10 and 20 that print themselves
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; show [timeline_exists(0), timeline_get_name(0), timeline_size(0), timeline_max_moment(0), timeline_exists(5), timeline_get_name(5)]
        push.d 5.0
        conv.d.v
        call.i timeline_get_name/1
        push.d 5.0
        conv.d.v
        call.i timeline_exists/1
        push.d 0.0
        conv.d.v
        call.i timeline_max_moment/1
        push.d 0.0
        conv.d.v
        call.i timeline_size/1
        push.d 0.0
        conv.d.v
        call.i timeline_get_name/1
        push.d 0.0
        conv.d.v
        call.i timeline_exists/1
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; try timeline_size(5)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 5.0
        conv.d.v
        call.i timeline_size/1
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
; a timeline made at run time takes the next index; moments stay sorted, one per step
; let t = timeline_add()
        call.i timeline_add/0
        pop.v.v local.t
; show [timeline_get_name(t), timeline_size(t), timeline_max_moment(t)]
        pushloc.v t
        call.i timeline_max_moment/1
        pushloc.v t
        call.i timeline_size/1
        pushloc.v t
        call.i timeline_get_name/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do timeline_moment_add_script(t, 10, scr_m10)
        push.i @scr_m10
        conv.i.v
        push.d 10.0
        conv.d.v
        pushloc.v t
        call.i timeline_moment_add_script/3
        popz.v
; do timeline_moment_add_script(t, 5, scr_m5)
        push.i @scr_m5
        conv.i.v
        push.d 5.0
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
; do timeline_moment_add_script(t, 10, scr_m10b)
        push.i @scr_m10b
        conv.i.v
        push.d 10.0
        conv.d.v
        pushloc.v t
        call.i timeline_moment_add_script/3
        popz.v
; do timeline_moment_clear(t, 7)
        push.d 7.0
        conv.d.v
        pushloc.v t
        call.i timeline_moment_clear/2
        popz.v
; show timeline_size(t)
        pushloc.v t
        call.i timeline_size/1
        call.i show_debug_message/1
        popz.v
; let glob_t = t
        pushloc.v t
        pop.v.v global.t
; speed 0 with the position set by a script: the next pass plays the moments jumped over
; let self.timeline_index = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.timeline_index
; let self.timeline_speed = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.timeline_speed
; let self.timeline_running = True
        push.b true
        conv.b.v
        pop.v.v self.timeline_running
