; var s = ""; for (var i = 0; i < 2000; i++) s = s + chr(97 + (i * 7) % 26);
; var v = 0; var c = 0;
; for (var r = 0; r < 100; r++) {
;     var n = string_length(s);
;     for (var k = 1; k <= n; k++) v = (v * 31 + ord(string_char_at(s, k))) % 1000003;
;     if (string_copy(s, r + 1, 3) == "hov") c = c + 1;
; }
; return v + c;
push.s ""
pop.v.s local.s
pushi.e 0
pop.v.i local.i
build:
pushloc.v i
push.i 2000
set.i.v lt
bf built
pushloc.v s
pushi.e 97
pushloc.v i
pushi.e 7
mul.i.v
pushi.e 26
mod.i.v
add.v.i
call.i chr/1
add.v.v
pop.v.v local.s
pushloc.v i
push.e 1
add.i.v
pop.v.v local.i
b build
built:
pushi.e 0
pop.v.i local.v
pushi.e 0
pop.v.i local.c
pushi.e 0
pop.v.i local.r
pass:
pushloc.v r
pushi.e 100
set.i.v lt
bf done
pushloc.v s
call.i string_length/1
pop.v.v local.n
pushi.e 1
pop.v.i local.k
scan:
pushloc.v k
pushloc.v n
set.v.v le
bf scanned
pushloc.v v
push.i 31
mul.i.v
pushloc.v k
pushloc.v s
call.i string_char_at/2
call.i ord/1
add.v.v
push.i 1000003
mod.i.v
pop.v.v local.v
pushloc.v k
push.e 1
add.i.v
pop.v.v local.k
b scan
scanned:
pushi.e 3
conv.i.v
pushloc.v r
pushi.e 1
add.i.v
pushloc.v s
call.i string_copy/3
push.s "hov"
set.s.v eq
bf next
pushloc.v c
pushi.e 1
add.i.v
pop.v.v local.c
next:
pushloc.v r
push.e 1
add.i.v
pop.v.v local.r
b pass
done:
pushloc.v v
pushloc.v c
add.v.v
ret.v
