// The personal colours a player's car takes when it joins a race: the
// colour file "data\colours\<code>_<name>.col" named for the driver, or the
// one the player chose in the garage.
#include <cstdio>

#include "session/local.h"

int LoadChosenCarColours(ColourConfig& colours, const char* carCode, const char* colourName)
{
    if (!carCode)
        return 0;
    if (!colourName) {
        if (Settings.coloursIndex != -1)
            return 0;
        colourName = Settings.coloursName;
    }
    if (!colourName[0])
        return 0;
    if (!IsSafeFileName(carCode) || !IsSafeFileName(colourName)) {
        LogPrintf("LoadChosenCarColours : bad colour name : %s_%s", carCode, colourName);
        return 0;
    }
    char path[96];
    std::snprintf(path, sizeof path, "data\\colours\\%s_%s.col", carCode, colourName);
    return LoadColourConfig(colours, path);
}
