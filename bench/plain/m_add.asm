; add = function(k) { n = n + k; }  (a method: self is the struct it is called on)
.args 1
push.v self.n
push.v arguments.argument0
add.v.v
pop.v.v self.n
exit.e
