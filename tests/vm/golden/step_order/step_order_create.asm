; Generated from step_order.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"top": {"sprites": [{"name": "spr_box", "png": "box16.png"}], "timelines": [{"name": "tl_a", "moments": [{"time": 0, "asm": "push.s \"moment 0\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n"}, {"time": 2, "asm": "push.s \"moment 2\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n"}, {"time": 4, "asm": "push.s \"moment 4\"\nconv.s.v\ncall.i show_debug_message/1\npopz.v\n"}]}]}, "object_fields": {"obj_walker": {"sprite": "spr_box"}}}
; the passes of one step in order: begin step, timeline moments, time sources, alarms, step, outside
; and boundary events (after motion), end step; then the draw. The room is 64 x 64; obj_walker
; draws spr_box (16 x 16, origin 0, 0)
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; tl_a has moments at 0, 2 and 4 and loops: a moment at t plays in the pass that goes from p to
; p + 1 with p <= t < p + 1; past the last moment the position goes back to 0
; let self.timeline_index = asset_get_index("tl_a")
        push.s "tl_a"
        conv.s.v
        call.i asset_get_index/1
        pop.v.v self.timeline_index
; let self.timeline_loop = True
        push.b true
        conv.b.v
        pop.v.v self.timeline_loop
; let self.timeline_running = True
        push.b true
        conv.b.v
        pop.v.v self.timeline_running
; let glob_ts = time_source_create(1, 2, 1, scr_source, [], 2)
        push.d 2.0
        conv.d.v
        call.i @@NewVXLArray@@/0
        push.i @scr_source
        conv.i.v
        push.d 1.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i time_source_create/6
        pop.v.v global.ts
; do time_source_start(glob_ts)
        push.v global.ts
        call.i time_source_start/1
        popz.v
; do alarm_set(0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i alarm_set/2
        popz.v
; the walker leaves the room's right edge: boundary in every step its box reaches past the edge
; (wholly outside too), outside once on leaving and again only after coming back
; let glob_w = instance_create_depth(55, 0, 0, asset_get_index("obj_walker"))
        push.s "obj_walker"
        conv.s.v
        call.i asset_get_index/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 55.0
        conv.d.v
        call.i instance_create_depth/4
        pop.v.v global.w
; set glob_w.hspeed = 5
        push.d 5.0
        conv.d.v
        push.v global.w
        pushi.e -9
        pop.v.v stack.hspeed
