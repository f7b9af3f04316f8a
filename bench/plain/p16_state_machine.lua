local state = 0
local acc = 0
local i = 0
while i < 3000000 do
  if state == 0 then acc = acc + 1; state = 1
  elseif state == 1 then acc = acc + 2; state = 2
  elseif state == 2 then acc = acc - 1; state = 3
  else acc = acc + i % 5; state = 0 end
  i = i + 1
end
return acc
