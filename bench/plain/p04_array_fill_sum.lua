local a = {}
local i = 0
while i < 1000000 do a[i + 1] = i; i = i + 1 end
local s = 0
local j = 0
while j < 1000000 do s = s + a[j + 1]; j = j + 1 end
return s
