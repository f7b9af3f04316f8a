; The async demo's controller, create event. It shows the best high score kept from earlier runs
; and adds this run's, saves its state (five bar heights) into the group "save1" with
; buffer_save_async, and asks for a name with get_string_async. The answers arrive as the save/load
; event (72) and the dialog event (63). Each statement is the comment above its code.
; show ["best", highscore_name(1), highscore_value(1)]
        pushi.e 1
        conv.i.v
        call.i highscore_value/1
        pushi.e 1
        conv.i.v
        call.i highscore_name/1
        push.s "best"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; do highscore_add("demo", 250)
        push.d 250.0
        conv.d.v
        push.s "demo"
        conv.s.v
        call.i highscore_add/2
        popz.v
; let self.src = buffer_create(5, buffer_fixed, 1)
        pushi.e 1
        conv.i.v
        pushi.e 0
        conv.i.v
        pushi.e 5
        conv.i.v
        call.i buffer_create/3
        pop.v.v self.src
; do buffer_write(self.src, buffer_u8, 3), 7, 2, 9, 5
        pushi.e 3
        conv.i.v
        pushi.e 1
        conv.i.v
        push.v self.src
        call.i buffer_write/3
        popz.v
        pushi.e 7
        conv.i.v
        pushi.e 1
        conv.i.v
        push.v self.src
        call.i buffer_write/3
        popz.v
        pushi.e 2
        conv.i.v
        pushi.e 1
        conv.i.v
        push.v self.src
        call.i buffer_write/3
        popz.v
        pushi.e 9
        conv.i.v
        pushi.e 1
        conv.i.v
        push.v self.src
        call.i buffer_write/3
        popz.v
        pushi.e 5
        conv.i.v
        pushi.e 1
        conv.i.v
        push.v self.src
        call.i buffer_write/3
        popz.v
; do buffer_async_group_begin("save1")
        push.s "save1"
        conv.s.v
        call.i buffer_async_group_begin/1
        popz.v
; let queued = buffer_save_async(self.src, "state.sav", 0, 5)
        pushi.e 5
        conv.i.v
        pushi.e 0
        conv.i.v
        push.s "state.sav"
        conv.s.v
        push.v self.src
        call.i buffer_save_async/4
        pop.v.v local.queued
; let self.saveId = buffer_async_group_end()
        call.i buffer_async_group_end/0
        pop.v.v self.saveId
; let self.loadId = -1
        pushi.e -1
        conv.i.v
        pop.v.v self.loadId
; let self.dialogId = get_string_async("Your name?", "player")
        push.s "player"
        conv.s.v
        push.s "Your name?"
        conv.s.v
        call.i get_string_async/2
        pop.v.v self.dialogId
; show ["queued", queued, self.saveId >= 0, self.dialogId > self.saveId]
        push.v self.dialogId
        push.v self.saveId
        set.v.v gt
        conv.b.v
        push.v self.saveId
        pushi.e 0
        conv.i.v
        set.v.v ge
        conv.b.v
        pushloc.v queued
        push.s "queued"
        conv.s.v
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
