local n = 200000
local seen = {}
local k = 0
while k < n do seen[k + 1] = 0; k = k + 1 end
local q = {}
table.insert(q, 1)
seen[2] = 1
local head = 0
local total = 0
while head < #q do
  local v = q[head + 1]
  head = head + 1
  total = (total + v % 100) % 1000000
  local a = (v * 2 + 1) % n
  local b
  if v % 2 == 0 then b = (v + 7) % n else b = (v * 3) % n end
  if seen[a + 1] == 0 then seen[a + 1] = 1; table.insert(q, a) end
  if seen[b + 1] == 0 then seen[b + 1] = 1; table.insert(q, b) end
end
return total * 1000 + #q
