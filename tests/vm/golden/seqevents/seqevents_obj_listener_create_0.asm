; Generated from seqevents.gold: each statement is the comment above its code.
; let self.tag = instance_number(asset_get_index("obj_listener"))
        push.s "obj_listener"
        conv.s.v
        call.i asset_get_index/1
        call.i instance_number/1
        pop.v.v self.tag
