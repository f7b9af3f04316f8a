; var o = {x: 0, y: 0}; for (var i = 0; i < 3000000; i++) o.x = o.x + 1; return o.x;
pushi.e 0
conv.i.v
push.s "y"
conv.s.v
pushi.e 0
conv.i.v
push.s "x"
conv.s.v
call.i @@NewObject@@/4
pop.v.v local.o
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 3000000
set.i.v lt
bf done
pushloc.v o
pushi.e -9
push.v stack.x
pushi.e 1
add.i.v
pushloc.v o
pushi.e -9
pop.v.v stack.x
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
done:
pushloc.v o
pushi.e -9
push.v stack.x
ret.v
