; Generated from events.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; obj_golden descends from obj_base; obj_child from obj_base; obj_loner has no parent
; let glob_frames = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.frames
; user events: event_user(n) is the other-event number n + 10; a missing one falls back to the parent's
; do event_user(0)
        push.d 0.0
        conv.d.v
        call.i event_user/1
        popz.v
; do event_user(15)
        push.d 15.0
        conv.d.v
        call.i event_user/1
        popz.v
; do event_user(3)
        push.d 3.0
        conv.d.v
        call.i event_user/1
        popz.v
; show [event_perform(7, 10), event_perform(7, 11)]
        push.d 11.0
        conv.d.v
        push.d 7.0
        conv.d.v
        call.i event_perform/2
        push.d 10.0
        conv.d.v
        push.d 7.0
        conv.d.v
        call.i event_perform/2
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; an event that a script performs sees that script's arguments; performed from here, none
; do scr_perform("p", "q")
        push.s "q"
        conv.s.v
        push.s "p"
        conv.s.v
        call.i scr_perform/2
        popz.v
; do event_user(5)
        push.d 5.0
        conv.d.v
        call.i event_user/1
        popz.v
; another object's event on this instance; event_inherited runs the running object's parent's event
; show event_perform_object(asset_get_index("obj_child"), 7, 10)
        push.d 10.0
        conv.d.v
        push.d 7.0
        conv.d.v
        push.s "obj_child"
        conv.s.v
        call.i asset_get_index/1
        call.i event_perform_object/3
        call.i show_debug_message/1
        popz.v
; show event_perform_object(asset_get_index("obj_loner"), 7, 10)
        push.d 10.0
        conv.d.v
        push.d 7.0
        conv.d.v
        push.s "obj_loner"
        conv.s.v
        call.i asset_get_index/1
        call.i event_perform_object/3
        call.i show_debug_message/1
        popz.v
; alarms of this instance: twelve of them
; do alarm_set(0, 2)
        push.d 2.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i alarm_set/2
        popz.v
; do alarm_set(12, 5)
        push.d 5.0
        conv.d.v
        push.d 12.0
        conv.d.v
        call.i alarm_set/2
        popz.v
; show [alarm_get(0), alarm_get(1), alarm_get(12), alarm_get(-1)]
        push.d -1.0
        conv.d.v
        call.i alarm_get/1
        push.d 12.0
        conv.d.v
        call.i alarm_get/1
        push.d 1.0
        conv.d.v
        call.i alarm_get/1
        push.d 0.0
        conv.d.v
        call.i alarm_get/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; an asynchronous event with a map number of our own, delivered at the next asynchronous pass
; do event_perform_async(70, 42)
        push.d 42.0
        conv.d.v
        push.d 70.0
        conv.d.v
        call.i event_perform_async/2
        popz.v
; show "create done"
        push.s "create done"
        conv.s.v
        call.i show_debug_message/1
        popz.v
