; let self.ticks = self.ticks + 1
        push.v self.ticks
        push.d 1.0
        conv.d.v
        add.v.v
        pop.v.v self.ticks
; do show_debug_message("Tick {0} of 3", self.ticks)
        push.v self.ticks
        push.s "Tick {0} of 3"
        conv.s.v
        call.i show_debug_message/2
        popz.v
; if self.ticks < 3
        push.v self.ticks
        push.d 3.0
        conv.d.v
        set.v.v lt
        conv.b.v
        conv.v.b
        bf if_end_0
; do alarm_set(0, 10)
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i alarm_set/2
        popz.v
if_end_0:
; if self.ticks == 3
        push.v self.ticks
        push.d 3.0
        conv.d.v
        set.v.v eq
        conv.b.v
        conv.v.b
        bf if_end_1
; do show_debug_message("Report complete after {0} ticks", self.ticks)
        push.v self.ticks
        push.s "Report complete after {0} ticks"
        conv.s.v
        call.i show_debug_message/2
        popz.v
if_end_1:
