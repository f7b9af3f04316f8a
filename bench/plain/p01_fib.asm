; return fib(30);
pushi.e 30
conv.i.v
call.i fib/1
ret.v
