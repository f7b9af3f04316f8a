; function add3loc(a, b, c) { var t = b * c; return a + t; }
.args 3
push.v arguments.argument1
push.v arguments.argument2
mul.v.v
pop.v.v local.t
push.v arguments.argument0
pushloc.v t
add.v.v
ret.v
