; The controller, created after the items: a script call with arguments, reads and writes of the
; items by object index and by instance id, a with-statement over the items that uses other, and
; a try/catch around a failing script call.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; scr_pair(3, 4)
        pushi.e 4
        conv.i.v
        pushi.e 3
        conv.i.v
        call.i scr_pair/2
        call.i show_debug_message/1
        popz.v
; obj_item.val: the object's first instance
        push.v obj_item.val
        call.i show_debug_message/1
        popz.v
; obj_item.bonus = 5 (every item); 100003.bonus
        pushi.e 5
        conv.i.v
        pop.v.v obj_item.bonus
        push.v 100003.bonus
        call.i show_debug_message/1
        popz.v
; 100002.val = 99; 100002.val
        pushi.e 99
        conv.i.v
        pop.v.v 100002.val
        push.v 100002.val
        call.i show_debug_message/1
        popz.v
; with (obj_item) { show(val); show(other.tag); other.sum += val + bonus }
        push.s "ctl"
        conv.s.v
        pop.v.v self.tag
        pushi.e 0
        conv.i.v
        pop.v.v self.sum
        push.i @obj_item
        pushenv wdone
wbody:
        push.v self.val
        call.i show_debug_message/1
        popz.v
        push.v other.tag
        call.i show_debug_message/1
        popz.v
        push.v other.sum
        push.v self.val
        add.v.v
        push.v self.bonus
        add.v.v
        pop.v.v other.sum
wdone:
        popenv wbody
        push.v self.sum
        call.i show_debug_message/1
        popz.v
; all.val: the room's first instance; a number as a pushed target (stack scope): 100003.val
        push.v all.val
        call.i show_debug_message/1
        popz.v
        push.i 100003
        conv.i.v
        pushi.e -9
        push.v stack.val
        call.i show_debug_message/1
        popz.v
; with (100002) { show(val); val = other.sum } then 100002.val; with over no instance skips its body
        push.i 100002
        pushenv w2done
w2body:
        push.v self.val
        call.i show_debug_message/1
        popz.v
        push.v other.sum
        pop.v.v self.val
w2done:
        popenv w2body
        push.v 100002.val
        call.i show_debug_message/1
        popz.v
        push.i 100099
        pushenv w3done
w3body:
        push.s "never"
        conv.s.v
        call.i show_debug_message/1
        popz.v
w3done:
        popenv w3body
; try/catch around the failing call
        call.i scr_try/0
        call.i show_debug_message/1
        popz.v
; the call-stack trace as the event code sees it
        call.i debug_get_callstack/0
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
