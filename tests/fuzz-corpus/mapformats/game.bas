10 REM
20 ' zelkara:begin castle DATA "{codes}"
old
30 ' zelkara:end castle
# zelkara:begin cave
# zelkara:end cave
40 END