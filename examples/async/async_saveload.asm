; The save/load event (other event 72). The save of the create event comes back first: the state
; is then loaded from the group "save1" into a new grow buffer; when that load comes back, the five
; bar heights are shown as bars of '#'. Each statement is the comment above its code.
; let id = ds_map_find_value(async_load, "id")
        push.s "id"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.id
; let status = ds_map_find_value(async_load, "status")
        push.s "status"
        conv.s.v
        pushbltn.v async_load
        call.i ds_map_find_value/2
        pop.v.v local.status
; if id == self.saveId
        pushloc.v id
        push.v self.saveId
        set.v.v eq
        bf not_save
; show ["saved", status]
        pushloc.v status
        push.s "saved"
        conv.s.v
        call.i @@NewVXLArray@@/2
        call.i show_debug_message/1
        popz.v
; let self.dst = buffer_create(1, buffer_grow, 1)
        pushi.e 1
        conv.i.v
        pushi.e 1
        conv.i.v
        pushi.e 1
        conv.i.v
        call.i buffer_create/3
        pop.v.v self.dst
; do buffer_async_group_begin("save1")
        push.s "save1"
        conv.s.v
        call.i buffer_async_group_begin/1
        popz.v
; do buffer_load_async(self.dst, "state.sav", 0, -1)
        pushi.e -1
        conv.i.v
        pushi.e 0
        conv.i.v
        push.s "state.sav"
        conv.s.v
        push.v self.dst
        call.i buffer_load_async/4
        popz.v
; let self.loadId = buffer_async_group_end()
        call.i buffer_async_group_end/0
        pop.v.v self.loadId
        b done
not_save:
; if id == self.loadId
        pushloc.v id
        push.v self.loadId
        set.v.v eq
        bf done
; show ["loaded", status, buffer_get_used_size(self.dst)]
        push.v self.dst
        call.i buffer_get_used_size/1
        pushloc.v status
        push.s "loaded"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; for i 5: let n = buffer_peek(self.dst, i, buffer_u8); show ["bar", n, "#" * n]
        pushi.e 0
        conv.i.v
        pop.v.v local.i
bars:
        pushi.e 1
        conv.i.v
        pushloc.v i
        push.v self.dst
        call.i buffer_peek/3
        pop.v.v local.n
        push.s ""
        conv.s.v
        pop.v.v local.line
        pushi.e 0
        conv.i.v
        pop.v.v local.j
marks:
        pushloc.v j
        pushloc.v n
        set.v.v lt
        bf marks_done
        pushloc.v line
        push.s "#"
        conv.s.v
        add.v.v
        pop.v.v local.line
        pushloc.v j
        pushi.e 1
        add.i.v
        pop.v.v local.j
        b marks
marks_done:
        pushloc.v line
        pushloc.v n
        push.s "bar"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
        pushloc.v i
        pushi.e 1
        add.i.v
        pop.v.v local.i
        pushloc.v i
        pushi.e 5
        conv.i.v
        set.v.v lt
        bt bars
done:
