// The world's hooks that graphics serves.
#pragma once

// Installs the materials of model textures, alpha blending and the world
// batch into the world's drawing hooks; the program calls it at start-up.
void InstallGraphicsWorldHooks();
// The camera, named meshes and scene services of the world's drawing
// (InstallGraphicsWorldHooks installs them too).
void InstallGraphicsSceneHooks();
// Installs the materials of world textures and sky pictures and the
// camera's lighting by the light scheme (InstallGraphicsWorldHooks does it
// too).
void InstallGraphicsWorldTextureHooks();
