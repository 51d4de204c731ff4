// The head tracker's client library: found through the settings file,
// loaded, registered with, read each frame, and released.
#include <cstdio>
#include <string>

#include "devices/local.h"
#include "platform/files.h"
#include "platform/tracker.h"

// Keeps one dynamically loaded tracker library and turns its frames into the shared pose record.
// LoadHeadTracker finds the folder, loads the library, resolves its entry points and registers,
// and the result becomes the state that the other calls test. PollHeadTracker then reads a frame
// through NP_GetData and decides whether it is fresh; a failed read unloads the library, so later
// polls return 0 until a load succeeds.
const int& HeadTrackerState = MutableDevices.headTrackerState;
const HeadTrackerPoseRecord& HeadTrackerPose = MutableDevices.headTrackerPose;

namespace {

// The settings file that stands where the tracker's software records its
// client library's folder ("Path" of its location key).
constexpr const char* TrackerLocationFile = "headtracker.txt";
constexpr const char* TrackerLibraryName = "NPClient.so";
constexpr size_t MaxTrackerPathBytes = 256;
// The program's profile number with the tracker's software.
constexpr uint16_t ProgramProfileId = 7613;

using WindowCall = int (*)(void*);
using VoidCall = int (*)();
using IdCall = int (*)(uint16_t);
using VersionCall = int (*)(uint16_t*);
using DataCall = int (*)(TrackerData*);

// The library and its eleven entry points.
struct TrackerClient {
    platform::TrackerLibrary* library = nullptr;
    WindowCall registerWindowHandle = nullptr;
    VoidCall unregisterWindowHandle = nullptr;
    IdCall registerProgramProfileId = nullptr;
    VersionCall queryVersion = nullptr;
    IdCall requestData = nullptr;
    DataCall getData = nullptr;
    VoidCall startCursor = nullptr, stopCursor = nullptr, reCenter = nullptr;
    VoidCall startDataTransmission = nullptr, stopDataTransmission = nullptr;
};
// Once LoadClient has returned, a non-null library means that all the entry points were found,
// since a failed setup clears the whole record. The NP_ functions rely on this and test only the
// library.
TrackerClient Client;

// Looks the name up in Client.library, so that must be set first. The caller's pointer type is
// taken on trust: a signature that differs from the library's would still compile.
template <typename Call>
bool Resolve(Call& call, const char* name)
{
    call = reinterpret_cast<Call>(platform::TrackerLibraryEntry(Client.library, name));
    return call != nullptr;
}

bool ResolveEntryPoints()
{
    // The &= does not short-circuit, so the remaining names are still looked up after one is
    // missing.
    bool all = Resolve(Client.registerWindowHandle, "NP_RegisterWindowHandle");
    all &= Resolve(Client.unregisterWindowHandle, "NP_UnregisterWindowHandle");
    all &= Resolve(Client.registerProgramProfileId, "NP_RegisterProgramProfileID");
    all &= Resolve(Client.queryVersion, "NP_QueryVersion");
    all &= Resolve(Client.requestData, "NP_RequestData");
    all &= Resolve(Client.getData, "NP_GetData");
    all &= Resolve(Client.startCursor, "NP_StartCursor");
    all &= Resolve(Client.stopCursor, "NP_StopCursor");
    all &= Resolve(Client.reCenter, "NP_ReCenter");
    all &= Resolve(Client.startDataTransmission, "NP_StartDataTransmission");
    all &= Resolve(Client.stopDataTransmission, "NP_StopDataTransmission");
    return all;
}

// The client library's folder from the settings file: its first line.
bool ReadTrackerFolder(std::string& folder)
{
    std::string text;
    if (!platform::ReadTextFile(TrackerLocationFile, text))
        return false;
    // Cuts at either line-end character, so "dir/\r\nmore" gives "dir/"; without a line end the
    // whole text is taken.
    folder = text.substr(0, text.find_first_of("\r\n"));
    return !folder.empty() && folder.size() <= MaxTrackerPathBytes;
}

int LoadClient()
{
    std::string folder;
    if (!ReadTrackerFolder(folder))
        return 1;
    // Nothing is put between folder and name, so the folder must end in its own separator. The
    // longest accepted folder, 256 bytes, plus the 11 of the name and the terminator needs 268 of
    // the 288 bytes.
    char path[MaxTrackerPathBytes + 32];
    std::snprintf(path, sizeof path, "%s%s", folder.c_str(), TrackerLibraryName);
    Client.library = platform::TrackerLibraryLoad(path);
    if (!Client.library)
        return 1;
    // The client registers the program without a window of its own: on
    // this system it does not draw into ours.
    uint16_t version = 0;
    // The order matters: && stops at the first failure, so no pointer is called unless all were
    // resolved. The version is asked for but its value is not compared.
    if (ResolveEntryPoints() && Client.registerWindowHandle(nullptr) == 0 && Client.queryVersion(&version) == 0 &&
        Client.requestData(HeadTrackerDataMask) == 0 && Client.registerProgramProfileId(ProgramProfileId) == 0)
        return 0;
    ReleaseHeadTrackerLibrary();
    return 2;
}

} // namespace

void ReleaseHeadTrackerLibrary()
{
    platform::TrackerLibraryRelease(Client.library);
    // Clears the entry points with the handle, as they point into the released library.
    Client = {};
}

int LoadHeadTracker()
{
    MutableDevices.headTrackerState = LoadClient();
    // The default pose starts at the stale limit, so it does not count as fresh before a poll
    // succeeds.
    MutableDevices.headTrackerPose = {};
    return MutableDevices.headTrackerState;
}

void UnloadHeadTracker()
{
    // State 1 is left as it is rather than turned into 2.
    if (MutableDevices.headTrackerState != 0)
        return;
    // Must come before the release, while the entry point can still be called.
    Client.unregisterWindowHandle();
    ReleaseHeadTrackerLibrary();
    MutableDevices.headTrackerState = 2;
}

int NP_RegisterWindowHandle(void* window) { return Client.library ? Client.registerWindowHandle(window) : 1; }
int NP_UnregisterWindowHandle() { return Client.library ? Client.unregisterWindowHandle() : 1; }
int NP_RegisterProgramProfileID(uint16_t id) { return Client.library ? Client.registerProgramProfileId(id) : 1; }
int NP_QueryVersion(uint16_t* version) { return Client.library ? Client.queryVersion(version) : 1; }
int NP_RequestData(uint16_t mask) { return Client.library ? Client.requestData(mask) : 1; }
int NP_GetData(TrackerData* data) { return Client.library ? Client.getData(data) : 1; }
int NP_StartDataTransmission() { return Client.library ? Client.startDataTransmission() : 1; }
int NP_StopDataTransmission() { return Client.library ? Client.stopDataTransmission() : 1; }

int PollHeadTracker()
{
    if (MutableDevices.headTrackerState != 0)
        return 0;
    TrackerData data;
    if (NP_GetData(&data) != 0) {
        LogLine("TrackIR : could not get data");
        UnloadHeadTracker();
        return 0;
    }
    HeadTrackerPoseRecord& pose = MutableDevices.headTrackerPose;
    pose.status = data.status;
    pose.frame = data.frameSignature;
    // With status 0, frames 7, 7, 7 after another number give counts 0, 1, 2; the thirtieth repeat
    // reaches 30 and the poll returns 0. After a non-zero status the count stays at 30 until a new
    // number arrives.
    if (data.status != 0)
        pose.staleCount = HeadTrackerStaleLimit;
    else if (pose.frame == pose.lastFrame)
        pose.staleCount = pose.staleCount < HeadTrackerStaleLimit ? pose.staleCount + 1 : HeadTrackerStaleLimit;
    else
        pose.staleCount = 0;
    pose.lastFrame = pose.frame;
    // A stale frame leaves the last fresh rotation and position in place; only status, frame
    // numbers and count have changed.
    if (pose.staleCount >= HeadTrackerStaleLimit)
        return 0;
    pose.roll = data.roll;
    pose.pitch = data.pitch;
    pose.yaw = data.yaw;
    pose.x = data.x;
    pose.y = data.y;
    pose.z = data.z;
    return 1;
}
