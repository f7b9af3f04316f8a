; global.total = 0; global.step = 3;
; for (var i = 0; i < 1000000; i++) global.total = global.total + global.step; return global.total;
pushi.e 0
pop.v.i global.total
pushi.e 3
pop.v.i global.step
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 1000000
set.i.v lt
bf done
pushglb.v total
pushglb.v step
add.v.v
pop.v.v global.total
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
done:
pushglb.v total
ret.v
