; var s = 0; for (var i = 0; i < 2000000; i++) s = add3loc(s, i, 2); return s;
pushi.e 0
pop.v.i local.s
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 2000000
set.i.v lt
bf done
pushi.e 2
conv.i.v
pushloc.v i
pushloc.v s
call.i add3loc/3
pop.v.v local.s
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
done:
pushloc.v s
ret.v
