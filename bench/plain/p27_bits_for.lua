local x = 12345
local h = 0
for i = 0, 2000000 - 1 do
  x = x ~ ((x << 5) & 0xFFFFF)
  x = x ~ (x >> 3)
  x = (x | 1) & 0xFFFFF
  h = (h + x // 7 + (x & 255)) & 0xFFFFFF
end
return h
