; Create event of obj_game: the session's set-up, then a local sync test of two players (every
; frame is run twice and the two states' checksums compared). Each statement is the comment above
; its code.
; rollback_define_input({left: vk_left, right: vk_right, up: vk_up, down: vk_down})
        push.d 40.0
        conv.d.v
        push.s "down"
        conv.s.v
        push.d 38.0
        conv.d.v
        push.s "up"
        conv.s.v
        push.d 39.0
        conv.d.v
        push.s "right"
        conv.s.v
        push.d 37.0
        conv.d.v
        push.s "left"
        conv.s.v
        call.i @@NewObject@@/8
        call.i rollback_define_input/1
        popz.v
; rollback_define_mock_input(1, {left: ord("A"), right: ord("D"), up: ord("W"), down: ord("S")}):
; player 1 reads those labels from the keyboard rather than from its own (random) input
        push.d 83.0
        conv.d.v
        push.s "down"
        conv.s.v
        push.d 87.0
        conv.d.v
        push.s "up"
        conv.s.v
        push.d 68.0
        conv.d.v
        push.s "right"
        conv.s.v
        push.d 65.0
        conv.d.v
        push.s "left"
        conv.s.v
        call.i @@NewObject@@/8
        push.d 1.0
        conv.d.v
        call.i rollback_define_mock_input/2
        popz.v
; rollback_define_player(obj_player)
        pushi.e @obj_player
        conv.i.v
        call.i rollback_define_player/1
        popz.v
; rollback_create_game(2)
        push.d 2.0
        conv.d.v
        call.i rollback_create_game/1
        popz.v
