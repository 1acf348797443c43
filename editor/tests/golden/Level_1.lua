--配置表由关卡配置器生成，直接修改可能会丢失！！
local tab = {
    level = 1,
    fileName = "Levels/Level_1.json",
    maxRow = 9,
    maxCol = 7,
    gridList = {
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = 0
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        },
        {
            state = -1
        }
    },
    itemDataList = {
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        },
        {
            itemID = 0,
            level = 0,
            weight = 0,
            hasSpiderWeb = false,
            spawnList = {}
        }
    }
}
return tab