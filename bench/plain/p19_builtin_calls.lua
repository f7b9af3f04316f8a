local s = 0
local i = 0
local abs = math.abs
while i < 2000000 do s = s + abs(i - 1000000); i = i + 1 end
return s
