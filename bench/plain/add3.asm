; function add3(a, b, c) { return a + b * c; }
.args 3
push.v arguments.argument0
push.v arguments.argument1
push.v arguments.argument2
mul.v.v
add.v.v
ret.v
