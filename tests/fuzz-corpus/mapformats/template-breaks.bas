' zelkara:begin castle
' zelkara:end castle
DATA "{codes}"
ƒ\