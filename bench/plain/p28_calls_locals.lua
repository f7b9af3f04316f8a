local function add3loc(a, b, c) local t = b * c; return a + t end
local s = 0
local i = 0
while i < 2000000 do s = add3loc(s, i, 2); i = i + 1 end
return s
