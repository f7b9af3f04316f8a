local names = {"add", "sub", "mul", "nop"}
local acc = 0
local i = 0
while i < 1000000 do
  local k = i % 7
  if k == 0 then acc = acc + 3
  elseif k == 1 or k == 2 then acc = acc - 1
  elseif k == 3 then acc = acc + i % 4
  elseif k == 5 then acc = acc - 2
  else acc = acc + 1 end
  local op = names[i % 4 + 1]
  if op == "add" then acc = acc + 2
  elseif op == "sub" then acc = acc - 1
  elseif op == "mul" then acc = acc + acc % 3 end
  i = i + 1
end
return acc
