local self = {}
self.x = 0; self.vx = 3; self.bounces = 0
local i = 0
while i < 2000000 do
  self.x = self.x + self.vx
  if self.x > 1000 or self.x < 0 then self.vx = -self.vx; self.bounces = self.bounces + 1 end
  i = i + 1
end
return self.bounces * 10000 + self.x
