; var s = 0; for (var i = 0; i < 2000000; i++) s = s + max(i - 1000000, 0) + min(i, 100); return s;
pushi.e 0
pop.v.i local.s
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 2000000
set.i.v lt
bf done
pushloc.v s
pushi.e 0
conv.i.v
pushloc.v i
push.i 1000000
sub.i.v
call.i max/2
add.v.v
pushi.e 100
conv.i.v
pushloc.v i
call.i min/2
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
