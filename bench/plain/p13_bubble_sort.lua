local n = 2000
local a = {}
local k = 0
while k < n do a[k + 1] = (k * 7919) % 2003; k = k + 1 end
local i = 0
while i < n - 1 do
  local j = 0
  while j < n - 1 - i do
    if a[j + 1] > a[j + 2] then local t = a[j + 1]; a[j + 1] = a[j + 2]; a[j + 2] = t end
    j = j + 1
  end
  i = i + 1
end
local s = 0
k = 0
while k < n do s = s + a[k + 1] * k; k = k + 1 end
return s
