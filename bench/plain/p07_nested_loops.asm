; var s = 0; for (var i = 0; i < 3000; i++) for (var j = 0; j < 3000; j++) s = s + i * j; return s;
pushi.e 0
pop.v.i local.s
pushi.e 0
pop.v.i local.i
outer:
pushloc.v i
push.i 3000
set.i.v lt
bf done
pushi.e 0
pop.v.i local.j
inner:
pushloc.v j
push.i 3000
set.i.v lt
bf next
pushloc.v s
pushloc.v i
pushloc.v j
mul.v.v
add.v.v
pop.v.v local.s
pushloc.v j
push.e 1
add.i.v
pop.v.v local.j
b inner
next:
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b outer
done:
pushloc.v s
ret.v
