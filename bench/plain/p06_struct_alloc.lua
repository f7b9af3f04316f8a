local ring = {}
local live = 100000
local i = 0
while i < 1000000 do ring[i % live + 1] = {v = i}; i = i + 1 end
local s = 0
local j = 0
while j < live do s = s + ring[j + 1].v; j = j + 1 end
return s
