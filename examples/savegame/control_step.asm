; Step event of obj_control (the first instance, so it steps before the squares): counts frames,
; saves the game on frame 30 and loads it again on frame 60. The load lands at the start of the
; next step, so frame 61 shows the squares exactly where frame 30 showed them.
        push.v global.frame
        pushi.e 1
        add.i.v
        pop.v.v global.frame
        push.v global.frame
        pushi.e 30
        set.i.v eq
        bf not_save
        push.s "save.dat"
        conv.s.v
        call.i game_save/1
        popz.v
not_save:
        push.v global.frame
        pushi.e 60
        set.i.v eq
        bf done
        push.s "save.dat"
        conv.s.v
        call.i game_load/1
        popz.v
done:
