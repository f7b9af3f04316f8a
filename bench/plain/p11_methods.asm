; var o = {n: 0, add: function(k) { n += k; }};
; for (var i = 0; i < 2000000; i++) o.add(i); return o.n;
push.i @m_add
conv.i.v
call.i method/1
push.s "add"
conv.s.v
pushi.e 0
conv.i.v
push.s "n"
conv.s.v
call.i @@NewObject@@/4
pop.v.v local.o
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 2000000
set.i.v lt
bf done
pushloc.v i
pushloc.v o
dup.v 0
pushi.e -9
push.v stack.add
call.v 1
popz.v
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
done:
pushloc.v o
pushi.e -9
push.v stack.n
ret.v
