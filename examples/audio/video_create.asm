; Create event of obj_video (the second room): the generated clip beside the data file opens and
; plays once: 64 x 48 pixels, 20 pictures of one colour each, 100 ms apart, with a PCM sound. The
; player's surface goes with the player when the clip ends, so each picture is copied into a
; surface of the demo's own, which keeps the last one.
        push.s "video demo: the clip opens"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        push.s "clip.nut"
        conv.s.v
        call.i video_open/1
        popz.v
        pushi.e 48
        conv.i.v
        pushi.e 64
        conv.i.v
        call.i surface_create/2
        pop.v.v self.keep
        pushi.e 0
        pop.v.i self.pictures
