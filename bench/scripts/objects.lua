-- Object methods: obj:m() calls on objects whose methods sit in the class
-- table their metatable's __index names, one to three classes up.
local Shape = {}
Shape.__index = Shape
function Shape.new(x, y) return setmetatable({x = x, y = y, hits = 0}, Shape) end
function Shape:area() return 1 end
function Shape:pos() return self.x, self.y end
function Shape:hit(n) self.hits = (self.hits + n) % 1000 end
function Shape:score() return (self:area() + self.hits) % 1000 end

local Box = setmetatable({}, {__index = Shape})
Box.__index = Box
function Box.new(x, y, w, h)
  local b = setmetatable(Shape.new(x, y), Box)
  b.w, b.h = w, h
  return b
end
function Box:area() return (self.w * self.h) % 1000 end

local Square = setmetatable({}, {__index = Box})
Square.__index = Square
function Square.new(x, y, s) return setmetatable(Box.new(x, y, s, s), Square) end
function Square:side() return self.w end

local objs = {}
for i = 1, 90 do
  local k = i % 3
  if k == 0 then objs[i] = Shape.new(i, i * 2)
  elseif k == 1 then objs[i] = Box.new(i, i, i % 9 + 1, i % 7 + 1)
  else objs[i] = Square.new(i, 3, i % 5 + 1) end
end
local total = 0
for rep = 1, 2500 do
  for i = 1, #objs do
    local o = objs[i]
    o:hit(i)
    local x, y = o:pos()
    total = (total + o:score() + x - y) % 30011
  end
end
print(total)
