; var a = []; for (var i = 0; i < 1000000; i++) a[i] = i;
; var s = 0; for (var j = 0; j < 1000000; j++) s = s + a[j]; return s;
call.i @@NewVXLArray@@/0
pop.v.v local.a
pushi.e 0
pop.v.i local.i
fill:
pushloc.v i
push.i 1000000
set.i.v lt
bf filled
pushloc.v i
pushloc.v i
conv.v.i
pop.v.v local.a[]
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b fill
filled:
pushi.e 0
pop.v.i local.s
pushi.e 0
pop.v.i local.j
sum:
pushloc.v j
push.i 1000000
set.i.v lt
bf done
pushloc.v s
pushloc.v j
conv.v.i
push.v local.a[]
add.v.v
pop.v.v local.s
pushloc.v j
push.e 1
add.i.v
pop.v.v local.j
b sum
done:
pushloc.v s
ret.v
