; Step event of obj_video: video_draw writes the picture that is due into the player's surface and
; answers [status, surface, -1]; status 0 with a surface: the picture is copied into the demo's.
        call.i video_draw/0
        pop.v.v self.res
        pushi.e 0
        conv.i.v
        push.v self.res
        call.i array_get/2
        pushi.e 0
        conv.i.v
        set.v.v eq
        bf done
        pushi.e 1
        conv.i.v
        push.v self.res
        call.i array_get/2
        pop.v.v self.surf
        push.v self.surf
        call.i surface_exists/1
        conv.v.b
        bf done
        push.v self.surf
        pushi.e 0
        conv.i.v
        pushi.e 0
        conv.i.v
        push.v self.keep
        call.i surface_copy/4
        popz.v
        push.v self.pictures
        pushi.e 1
        add.i.v
        pop.v.v self.pictures
done:
