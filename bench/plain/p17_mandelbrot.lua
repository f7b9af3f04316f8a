local count = 0
local py = 0
while py < 120 do
  local px = 0
  while px < 160 do
    local cx = px * 0.01875 - 2.0
    local cy = py * 0.02 - 1.2
    local zx, zy, k = 0, 0, 0
    while k < 500 and zx * zx + zy * zy < 4.0 do
      local t = zx * zx - zy * zy + cx
      zy = 2 * zx * zy + cy
      zx = t
      k = k + 1
    end
    count = count + k
    px = px + 1
  end
  py = py + 1
end
return count
