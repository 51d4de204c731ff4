// The head tracker: its client library, named in the settings file
// "headtracker.txt" (the folder that holds "NPClient.so"), loaded at run
// time with its entry points found by name. Without that file there is no
// tracker.
#pragma once

#include <cstdint>

// Head tracker state: 0 loaded, 1 no client library (no further attempt
// in this run), 2 not loaded. Read-only outside devices; lives for the
// whole run.
extern const int& HeadTrackerState;
// Loads the client library and registers with it: 0 ready, 1 no client
// library, 2 it could not be set up (library released). Stores the state.
int LoadHeadTracker();
// When loaded: unregisters, releases the library; state 2.
void UnloadHeadTracker();

// The data record the tracker's client fills: status, frame number, and
// the head's rotation and position (rotation in -16383..16383 for a half
// turn, position in its own units).
struct TrackerData {
    uint16_t status = 0;
    uint16_t frameSignature = 0;
    uint32_t ioData = 0;
    float roll = 0, pitch = 0, yaw = 0;
    float x = 0, y = 0, z = 0;
    float rawX = 0, rawY = 0, rawZ = 0;
    float deltaX = 0, deltaY = 0, deltaZ = 0;
    float smoothX = 0, smoothY = 0, smoothZ = 0;
};
// The data the program asks of the tracker: pitch and yaw.
constexpr uint16_t HeadTrackerDataMask = 6;

// Call-throughs into the loaded library, each the library's result (0
// success); 1 when no library is loaded.
int NP_RegisterWindowHandle(void* window);
int NP_UnregisterWindowHandle();
int NP_RegisterProgramProfileID(uint16_t id);
int NP_QueryVersion(uint16_t* version);
int NP_RequestData(uint16_t mask);
int NP_GetData(TrackerData* data);
int NP_StartDataTransmission();
int NP_StopDataTransmission();

// The tracker's frame state and pose for the driver's view: a frame of
// status 0 with the same number as the last raises the stale count up to
// 30, a new number sets it to 0, any other status to 30; the pose counts
// only while the count is below 30.
constexpr int HeadTrackerStaleLimit = 30;
struct HeadTrackerPoseRecord {
    int status = 0;
    int frame = 0, lastFrame = 0;
    int staleCount = HeadTrackerStaleLimit;
    float roll = 0, pitch = 0, yaw = 0;
    float x = 0, y = 0, z = 0;
    bool operator==(const HeadTrackerPoseRecord&) const = default;
};
// Read-only outside devices; lives for the whole run.
extern const HeadTrackerPoseRecord& HeadTrackerPose;
// Reads a frame into HeadTrackerPose; 1 when the pose is fresh. A failing
// read logs "TrackIR : could not get data" and unloads the tracker.
int PollHeadTracker();
