10 REM
' zelkara:begin castle.v2
' zelkara:end castle.v2
' zelkara:begin cÃ¤stle
' zelkara:begin cave
row
' zelkara:end cave
ÿ zelkara:begin 
