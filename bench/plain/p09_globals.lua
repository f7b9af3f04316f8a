G = {}
G.total = 0
G.step = 3
local i = 0
while i < 1000000 do G.total = G.total + G.step; i = i + 1 end
return G.total
