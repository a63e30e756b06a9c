-- shared
-- select in every shape a call takes: each count of wanted results, all of
-- them into a call, a table, a return and a local list; counts, negative
-- and fractional indices, indices past the end, "#" texts, index texts, and
-- calls deep in the stack and with many arguments.
local function shapes(...)
  local a = select(2, ...)
  local b, c = select(2, ...)
  local d, e, f, g = select(3, ...)
  local t = {select(2, ...)}
  local n = select("#", select(2, ...))
  print(a, b, c, d, e, f, g, #t, n)
  print(select(1, ...))
  print(select(-1, ...))
  print(select(-2, ...))
  print(select(2.75, ...))
  print(select(9, ...))
  print(select("#", ...), select("#x", ...), select("2", ...))
  return select(3, ...)
end
print(shapes(10, 20, 30, 40))
print((shapes("a", "b")))
print(select("#"), select("#", nil, nil), select(1, nil, 2))
print((pcall(select, 0, 1)), (pcall(select, -3, 1, 2)), (pcall(select)), (pcall(select, {}, 1)))

-- select near the top of a deep stack and with many arguments
local function deep(n, ...)
  if n == 0 then return select("#", ...) + select(-1, ...) end
  return deep(n - 1, ...)
end
print(deep(150, 1, 2, 3))
local many = {}
for i = 1, 200 do many[i] = i end
local function last_of(...) return select(select("#", ...), ...) end
print(last_of(unpack(many)), select("#", unpack(many)))

-- select after an error raised by select
local ok = pcall(function(...) return select(-9, ...) end, 1, 2)
print(ok, select(2, "x", "y"))
