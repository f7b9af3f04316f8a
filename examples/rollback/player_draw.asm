; Draw event of obj_player: the square, and under it the player's name and type from its info.
; Each statement is the comment above its code.
; draw_self()
        call.i draw_self/0
        popz.v
; var info = rollback_get_info()
        call.i rollback_get_info/0
        pop.v.v local.info
; draw_text(x - 28, y + 20, info.player_name)
        push.v local.info
        pushi.e -9
        push.v stack.player_name
        push.v self.y
        pushi.e 20
        add.i.v
        push.v self.x
        pushi.e 28
        sub.i.v
        call.i draw_text/3
        popz.v
; draw_text(x - 28, y + 34, info.player_type)
        push.v local.info
        pushi.e -9
        push.v stack.player_type
        push.v self.y
        pushi.e 34
        add.i.v
        push.v self.x
        pushi.e 28
        sub.i.v
        call.i draw_text/3
        popz.v
