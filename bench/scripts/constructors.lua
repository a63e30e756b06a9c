-- Table constructors: small records with named fields, short lists,
-- nested ones and mixed ones, made in a loop and read once.
local total = 0
for rep = 1, 3200 do
  for i = 1, 40 do
    local p = {x = i, y = rep % 100, dx = 1, dy = -1}
    local l = {i, i + 1, i + 2}
    local n = {pos = {x = i, y = 2}, tag = "n", alive = true}
    local m = {1, 2, 3, name = "m", [10] = i}
    total = (total + p.x + p.y + l[3] + n.pos.x + m[10] + #l) % 30011
  end
end
print(total)
