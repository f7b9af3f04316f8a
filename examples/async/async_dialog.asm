; The dialog event (other event 63): the answer to get_string_async colours the square, green for
; OK and red for Cancel (a headless run answers Cancel at once). Each statement is the comment
; above its code.
; let status = ds_map_find_value(async_load, "status")
        push.s "status"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.status
; let result = ds_map_find_value(async_load, "result")
        push.s "result"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.result
; let same = ds_map_find_value(async_load, "id") == self.dialogId
        push.s "id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        push.v self.dialogId
        set.v.v eq
        conv.b.v
        pop.v.v local.same
; let self.colour = status == 1 ? "green" : "red"
        push.s "red"
        conv.s.v
        pop.v.v self.colour
        pushloc.v status
        pushi.e 1
        conv.i.v
        set.v.v eq
        bf answered
        push.s "green"
        conv.s.v
        pop.v.v self.colour
answered:
; show ["dialog", same, status, result, self.colour]
        push.v self.colour
        pushloc.v result
        pushloc.v status
        pushloc.v same
        push.s "dialog"
        conv.s.v
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
