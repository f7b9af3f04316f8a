; Each item keeps its x as val.
        push.v self.x
        pop.v.v self.val
