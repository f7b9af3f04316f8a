; scr_report(name): on the frames the controller shows, one line per square as the draw pass meets
; it, back to front: its name and depth.
        push.v global.show
        conv.v.b
        bf quiet
        push.v self.depth
        push.v arguments.argument0
        push.s "  {0} {1}"
        conv.s.v
        call.i show_debug_message/3
        popz.v
quiet:
