local o = {n = 0}
function o.add(self, k) self.n = self.n + k end
local i = 0
while i < 2000000 do o:add(i); i = i + 1 end
return o.n
