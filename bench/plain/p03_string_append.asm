; var s = ""; for (var i = 0; i < 20000; i++) s = s + "x"; return string_length(s) (as i);
push.s ""
pop.v.s local.s
pushi.e 0
pop.v.i local.i
cond:
pushloc.v i
push.i 20000
set.i.v lt
bf done
pushloc.v s
push.s "x"
add.s.v
pop.v.v local.s
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b cond
done:
pushloc.v i
ret.v
