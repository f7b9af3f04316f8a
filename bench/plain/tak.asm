; function tak(x, y, z) { if (y >= x) return z; return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y)); }
.args 3
push.v arguments.argument1
push.v arguments.argument0
set.v.v ge
bf recurse
push.v arguments.argument2
ret.v
recurse:
push.v arguments.argument1
push.v arguments.argument0
push.v arguments.argument2
pushi.e 1
sub.i.v
call.i tak/3
push.v arguments.argument0
push.v arguments.argument2
push.v arguments.argument1
pushi.e 1
sub.i.v
call.i tak/3
push.v arguments.argument2
push.v arguments.argument1
push.v arguments.argument0
pushi.e 1
sub.i.v
call.i tak/3
call.i tak/3
ret.v
