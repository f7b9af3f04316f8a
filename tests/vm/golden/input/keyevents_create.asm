; Generated from keyevents.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; game description: mkjson.py
; the keyboard events of a key synthesised by keyboard_key_press: its own events before the
; any-key ones, in the order keyboard, press, release; "no key" and the subtype-0 press and release
; events only in frames without a key held, a press or a release
; let glob_f = 0
        push.d 0.0
        conv.d.v
        pop.v.v global.f
; do keyboard_key_press(66)
        push.d 66.0
        conv.d.v
        call.i keyboard_key_press/1
        popz.v
