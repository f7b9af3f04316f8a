local o = {x = 0, y = 0}
local i = 0
while i < 3000000 do o.x = o.x + 1; i = i + 1 end
return o.x
