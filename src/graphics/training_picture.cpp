// The lesson pictures: loaded from the training folder as materials of
// their own for the lesson screen.
#include <cstdio>

#include "graphics/local.h"
#include "graphics/services.h"
#include "platform/files.h"

Material* GetTrainingPicture(const char* name)
{
    if (!name || !*name || !IsSafeFileName(name))
        return nullptr;
    char path[96];
    std::snprintf(path, sizeof path, "data\\training\\%s.jpg", name);
    if (!platform::FileExists(path))
        return nullptr;
    const TextureLoadSettingsRecord saved = TextureLoadSettings;
    MutableTextureLoadSettings.skinLoadMode = SkinLoadTraining;
    MutableTextureLoadSettings.ddsCache = 0;
    Material* picture = GetMaterial(name, 0, 0, 1, 0, 0, nullptr);
    MutableTextureLoadSettings = saved;
    return picture;
}
