; self.x = 0; self.vx = 3; self.bounces = 0;
; repeat 2000000: x += vx; if (x > 1000 || x < 0) { vx = -vx; bounces += 1; }
; return bounces * 10000 + x;
pushi.e 0
pop.v.i self.x
pushi.e 3
pop.v.i self.vx
pushi.e 0
pop.v.i self.bounces
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 2000000
set.i.v lt
bf done
push.v self.x
push.v self.vx
add.v.v
pop.v.v self.x
push.v self.x
push.i 1000
set.i.v gt
bt bounce
push.v self.x
pushi.e 0
set.i.v lt
b joined
bounce:
push.e 1
joined:
bf step
push.v self.vx
neg.v
pop.v.v self.vx
push.v self.bounces
pushi.e 1
add.i.v
pop.v.v self.bounces
step:
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
done:
push.v self.bounces
push.i 10000
mul.i.v
push.v self.x
add.v.v
ret.v
