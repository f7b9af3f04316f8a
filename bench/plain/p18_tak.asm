; return tak(24, 16, 8);
pushi.e 8
conv.i.v
pushi.e 16
conv.i.v
pushi.e 24
conv.i.v
call.i tak/3
ret.v
