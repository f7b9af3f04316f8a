local n = 500000
local f = {}
local i = 0
while i < n do f[i + 1] = 1; i = i + 1 end
local count = 0
i = 2
while i < n do
  if f[i + 1] == 1 then
    count = count + 1
    local j = i * i
    while j < n do f[j + 1] = 0; j = j + i end
  end
  i = i + 1
end
return count
