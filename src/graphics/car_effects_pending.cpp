// Temporary body of the surfaces' draw colours until the world textures'
// colours are built: every surface answers grey.
#include "graphics/local.h"

uint32_t GetTextureDrawColour(const WorldTexture&) { return 0x808080; }
