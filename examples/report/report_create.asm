; The report's facts: a struct, a list in one text, a score and a filing date (in UTC, so the
; report reads the same in every time zone).
; let self.stats = struct("player", "Ada", "level", 7, "score", 12345.678)
        push.d 12345.678
        conv.d.v
        push.s "score"
        conv.s.v
        push.d 7.0
        conv.d.v
        push.s "level"
        conv.s.v
        push.s "Ada"
        conv.s.v
        push.s "player"
        conv.s.v
        call.i @@NewObject@@/6
        pop.v.v self.stats
; let self.items = string_split("sword;shield;;potion", ";", True)
        push.b true
        conv.b.v
        push.s ";"
        conv.s.v
        push.s "sword;shield;;potion"
        conv.s.v
        call.i string_split/3
        pop.v.v self.items
; do date_set_timezone(1)
        push.d 1.0
        conv.d.v
        call.i date_set_timezone/1
        popz.v
; let self.filed = date_create_datetime(2024, 2, 29, 12, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 29.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2024.0
        conv.d.v
        call.i date_create_datetime/6
        pop.v.v self.filed
; do show_debug_message("=== Expedition report ===")
        push.s "=== Expedition report ==="
        conv.s.v
        call.i show_debug_message/1
        popz.v
; do show_debug_message("Player: {0} (level {1})", self.stats.player, self.stats.level)
        push.v self.stats
        pushi.e -9
        push.v stack.level
        push.v self.stats
        pushi.e -9
        push.v stack.player
        push.s "Player: {0} (level {1})"
        conv.s.v
        call.i show_debug_message/3
        popz.v
; do show_debug_message("Score:  " + string_trim(string_format(self.stats.score, 8, 2)))
        push.s "Score:  "
        conv.s.v
        push.d 2.0
        conv.d.v
        push.d 8.0
        conv.d.v
        push.v self.stats
        pushi.e -9
        push.v stack.score
        call.i string_format/3
        call.i string_trim/1
        add.v.v
        call.i show_debug_message/1
        popz.v
; do show_debug_message("Items:  {0} ({1})", string_join_ext(", ", self.items), array_length(self.items))
        push.v self.items
        call.i array_length/1
        push.v self.items
        push.s ", "
        conv.s.v
        call.i string_join_ext/2
        push.s "Items:  {0} ({1})"
        conv.s.v
        call.i show_debug_message/3
        popz.v
; do show_debug_message("Filed:  " + date_datetime_string(self.filed))
        push.s "Filed:  "
        conv.s.v
        push.v self.filed
        call.i date_datetime_string/1
        add.v.v
        call.i show_debug_message/1
        popz.v
; do show_debug_message("Stats:  " + string(self.stats))
        push.s "Stats:  "
        conv.s.v
        push.v self.stats
        call.i string/1
        add.v.v
        call.i show_debug_message/1
        popz.v
; do show_debug_message(string_upper(string_repeat("-", 3)) + " " + string_lower("END OF HEADER") + " " + string_repeat("-", 3))
        push.d 3.0
        conv.d.v
        push.s "-"
        conv.s.v
        call.i string_repeat/2
        call.i string_upper/1
        push.s " "
        conv.s.v
        add.v.v
        push.s "END OF HEADER"
        conv.s.v
        call.i string_lower/1
        add.v.v
        push.s " "
        conv.s.v
        add.v.v
        push.d 3.0
        conv.d.v
        push.s "-"
        conv.s.v
        call.i string_repeat/2
        add.v.v
        call.i show_debug_message/1
        popz.v
; An alarm-driven counter: every 10 frames one more tick.
; let self.ticks = 0
        push.d 0.0
        conv.d.v
        pop.v.v self.ticks
; do alarm_set(0, 10)
        push.d 10.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i alarm_set/2
        popz.v
