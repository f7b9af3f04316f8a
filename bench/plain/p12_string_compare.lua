local c = 0
local t
local i = 0
while i < 3000000 do
  if i % 3 == 0 then t = "apple" else t = "banana" end
  if t == "apple" then c = c + 1 end
  i = i + 1
end
return c
