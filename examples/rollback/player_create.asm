; Create event of obj_player, made by the session for each player with player_id set: player 0
; (red) starts at (64, 48), player 1 (green) at (224, 48). Each statement is the comment above its
; code.
; x = 64 + player_id * 160
        push.v self.player_id
        pushi.e 160
        mul.i.v
        pushi.e 64
        add.i.v
        pop.v.v self.x
; y = 48
        pushi.e 48
        conv.i.v
        pop.v.v self.y
; image_speed = 0
        pushi.e 0
        conv.i.v
        pop.v.v self.image_speed
; image_index = player_id
        push.v self.player_id
        pop.v.v self.image_index
