local total = 0
local n = 1
while n < 60000 do
  local x = n
  while x ~= 1 do
    if x % 2 == 0 then x = x // 2 else x = 3 * x + 1 end
    total = total + 1
  end
  n = n + 1
end
return total
