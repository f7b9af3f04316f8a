local function add3(a, b, c) return a + b * c end
local s = 0
local i = 0
while i < 2000000 do s = add3(s, i, 2); i = i + 1 end
return s
