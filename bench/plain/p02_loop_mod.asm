; var s = 0; for (var i = 0; i < 10000000; i++) s = s + i % 7; return s;
pushi.e 0
pop.v.i local.s
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 10000000
set.i.v lt
bf done
pushloc.v s
pushloc.v i
pushi.e 7
mod.i.v
add.v.v
pop.v.v local.s
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
done:
pushloc.v s
ret.v
