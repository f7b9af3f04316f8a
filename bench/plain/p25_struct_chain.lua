local a = {b = {c = {n = 0, m = 0}}, k = 0}
local i = 0
while i < 1000000 do
  a.b.c.n = a.b.c.n + i % 3
  a.k = a.k + 1
  local w = a.b.c
  w.m = w.m + w.n % 5
  i = i + 1
end
return a.b.c.n + a.k + a.b.c.m
