// The skin files of cars and helmets in the skin folders, and the race's
// hooks that graphics serves.
#pragma once

// The last-write time in minutes of the skin "<code>_<skin>": its picture
// ("data\skins\%s.jpg", not looked for while "Local Skins DDS" is on), else
// its compressed copy ("data\skins_dds\%s.dds"); 0 when neither exists.
int FindCarSkinFile(const char* code, const char* skin);
// 1 when the helmet skin exists as a file; never for "DEFAULT".
int HelmetSkinExists(const char* skin);
// Installs the helmet skin test into the race's hooks; the program calls
// it at start-up.
void InstallGraphicsSessionHooks();
