; Generated from events.gold: each statement is the comment above its code.
; show ["async 70", bltn_async_load, glob_frames]
        push.v global.frames
        pushbltn.v async_load
        push.s "async 70"
        conv.s.v
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
