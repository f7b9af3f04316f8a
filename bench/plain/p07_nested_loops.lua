local s = 0
local i = 0
while i < 3000 do
  local j = 0
  while j < 3000 do s = s + i * j; j = j + 1 end
  i = i + 1
end
return s
