--配置表由关卡配置器生成，直接修改可能会丢失！！
local tab = {
    fileName = "LevelList.json",
    lvList = {
        "Level 1"
    },
    curLevelIdx = 0
}
return tab