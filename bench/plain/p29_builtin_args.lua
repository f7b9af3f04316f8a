local s = 0
local i = 0
local max, min = math.max, math.min
while i < 2000000 do s = s + max(i - 1000000, 0) + min(i, 100); i = i + 1 end
return s
