local x = 12345
local h = 0
local i = 0
repeat
  x = x ~ ((x << 5) & 0xFFFFF)
  x = x ~ (x >> 3)
  x = (x | 1) & 0xFFFFF
  h = (h + x // 7 + (x & 255)) & 0xFFFFFF
  i = i + 1
until i >= 2000000
return h
