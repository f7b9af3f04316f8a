; var c = 0; var t;
; for (var i = 0; i < 3000000; i++) { if (i % 3 == 0) t = "apple"; else t = "banana"; if (t == "apple") c++; }
; return c;
pushi.e 0
pop.v.i local.c
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 3000000
set.i.v lt
bf done
pushloc.v i
pushi.e 3
mod.i.v
pushi.e 0
set.i.v eq
bf other
push.s "apple"
pop.v.s local.t
b chosen
other:
push.s "banana"
pop.v.s local.t
chosen:
pushloc.v t
push.s "apple"
set.s.v eq
bf step
pushloc.v c
push.e 1
add.i.v
pop.v.v local.c
step:
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
done:
pushloc.v c
ret.v
