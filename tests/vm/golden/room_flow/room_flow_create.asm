; Generated from room_flow.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py with the extra JSON {"rooms": [{"name": "rm_two", "width": 64, "height": 64}]}
; rooms in order: rm_golden (0), rm_two (1)
; show [room_next(0), room_next(1), room_previous(1), room_previous(0)]
        push.d 0.0
        conv.d.v
        call.i room_previous/1
        push.d 1.0
        conv.d.v
        call.i room_previous/1
        push.d 1.0
        conv.d.v
        call.i room_next/1
        push.d 0.0
        conv.d.v
        call.i room_next/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; try room_next(7)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 7.0
        conv.d.v
        call.i room_next/1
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
; the scheduler resolution: none, set (clamped to 1-1000 ms), released by 0
; show scheduler_resolution_get()
        call.i scheduler_resolution_get/0
        call.i show_debug_message/1
        popz.v
; do scheduler_resolution_set(5)
        push.d 5.0
        conv.d.v
        call.i scheduler_resolution_set/1
        popz.v
; show scheduler_resolution_get()
        call.i scheduler_resolution_get/0
        call.i show_debug_message/1
        popz.v
; do scheduler_resolution_set(5000)
        push.d 5000.0
        conv.d.v
        call.i scheduler_resolution_set/1
        popz.v
; show scheduler_resolution_get()
        call.i scheduler_resolution_get/0
        call.i show_debug_message/1
        popz.v
; do scheduler_resolution_set(0)
        push.d 0.0
        conv.d.v
        call.i scheduler_resolution_set/1
        popz.v
; show scheduler_resolution_get()
        call.i scheduler_resolution_get/0
        call.i show_debug_message/1
        popz.v
; do sleep(0)
        push.d 0.0
        conv.d.v
        call.i sleep/1
        popz.v
; do sleep(-5)
        push.d -5.0
        conv.d.v
        call.i sleep/1
        popz.v
; room_goto takes a room reference or index: another kind of reference is refused
; try room_goto(self.id)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.v self.id
        call.i room_goto/1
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
; a room change after game_end is refused with a console line; the line is printed per call
; do game_end(0)
        push.d 0.0
        conv.d.v
        call.i game_end/1
        popz.v
; do room_goto(1)
        push.d 1.0
        conv.d.v
        call.i room_goto/1
        popz.v
; show "after"
        push.s "after"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
