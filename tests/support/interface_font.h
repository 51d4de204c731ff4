// The interface's vector font for tests that draw below the interface: the
// character map of a built data folder read, its font textures made on the
// current device, and the interface's text and map hooks installed into
// graphics (name tags, the small map's marks, the display's texts).
#pragma once

#include <string>

#include "ui/services.h"

// 1 when the character map of the data folder (relative to the working
// folder when not absolute) was read and the font made.
inline int InstallInterfaceFont(const std::string& folder)
{
    if (LoadCharacterMap((folder + "/data/abc/qvn.abc").c_str()) != 1)
        return 0;
    CreateFontTextures();
    InstallUiGraphicsHooks();
    return 1;
}
