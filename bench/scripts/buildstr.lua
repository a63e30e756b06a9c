-- String building: texts made from several pieces and numbers at once,
-- grown a piece at a time, compared and measured.
local names = {"ann", "bo", "cy", "dee", "ed", "flo", "gus", "hal"}
local total = 0
for rep = 1, 3000 do
  local line = ""
  for i = 1, 40 do
    local name = names[i % 8 + 1]
    local entry = name .. ":" .. i .. "," .. (rep % 97) .. ";"
    line = line .. entry
    if #line > 300 then line = name end
    total = (total + #entry) % 30011
  end
  local label = "score " .. rep % 1000 .. " of " .. names[rep % 8 + 1]
  if label == "score 1 of bo" then total = total + 1 end
  total = (total + #line + #label) % 30011
end
print(total)
