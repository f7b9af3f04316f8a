local w = 64
local g = {}
local y = 0
while y < w do
  local row = {}
  local x = 0
  while x < w do row[x + 1] = (x * 3 + y * 5) % 7; x = x + 1 end
  g[y + 1] = row
  y = y + 1
end
local p = 0
while p < 100 do
  y = 1
  while y < w - 1 do
    local x = 1
    while x < w - 1 do
      g[y + 1][x + 1] = (g[y][x + 1] + g[y + 2][x + 1] + g[y + 1][x] + g[y + 1][x + 2] + g[y + 1][x + 1]) % 10
      x = x + 1
    end
    y = y + 1
  end
  p = p + 1
end
local s = 0
y = 0
while y < w do
  local x = 0
  while x < w do s = s + g[y + 1][x + 1] * (x + y + 1); x = x + 1 end
  y = y + 1
end
return s
