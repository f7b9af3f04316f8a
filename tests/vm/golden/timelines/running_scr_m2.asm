; Generated from running.gold: each statement is the comment above its code.
; show ["m2", self.who, glob_f]
        push.v global.f
        push.v self.who
        push.s "m2"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; if glob_f == 5
        push.v global.f
        push.d 5.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_0
; a moment runs as event type 100000 with its time as the number and the timeline as the object
; show [bltn_event_type, bltn_event_number, bltn_event_object == glob_t]
        pushbltn.v event_object
        push.v global.t
        set.v.v eq
        conv.b.v
        pushbltn.v event_number
        pushbltn.v event_type
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
if_end_0:
        push.s "no result"
        conv.s.v
        ret.v
