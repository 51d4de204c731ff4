// The haze over the session's scene (the "Haze Effect" option): the fog of
// the world's light scheme.
#pragma once

// The haze begins this far from the eye (m): nearer, nothing fades.
constexpr float HazeStart = 4.0f;
// The distance (m) where the haze of a light scheme's fog value hides
// everything, at least a metre beyond its start. The value is the haze's
// density per metre; one of 1 or more is the distance itself; 0 when the
// scheme has no haze (a value of 0, below 0 or no number).
float HazeEnd(float fogValue);

// Before the scene is drawn: with "Haze Effect" on and a world loaded,
// the fog on with the colour of the world's selected light scheme, from
// HazeStart to the scheme's HazeEnd; otherwise (or when the scheme has no
// haze) the fog off.
void SetSceneHaze();
