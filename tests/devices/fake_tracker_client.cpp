// A head tracker client library for the tests: it exports the eleven entry
// points, writes down the calls made to it, and serves the frames and
// results the test gives it through its own FakeTracker entry points.
#include <cstdint>
#include <string>

// The tracker's data record, as the client interface lays it out.
struct TrackerData {
    uint16_t status = 0;
    uint16_t frameSignature = 0;
    uint32_t ioData = 0;
    float values[15] = {};  // roll, pitch, yaw, x, y, z, then raw, delta and smooth x, y, z
};

namespace {
std::string Calls;
TrackerData Frame;
int GetDataResult = 0;
int FailingCall = -1;  // the index in the registration order that fails
int Registration = 0;

int Registered(const std::string& call)
{
    Calls += call + ";";
    return Registration++ == FailingCall ? 1 : 0;
}
} // namespace

extern "C" {
int NP_RegisterWindowHandle(void*) { return Registered("register window"); }
int NP_UnregisterWindowHandle() { return Registered("unregister window"); }
int NP_RegisterProgramProfileID(uint16_t id) { return Registered("profile " + std::to_string(id)); }
int NP_QueryVersion(uint16_t* version)
{
    *version = 0x0400;
    return Registered("query version");
}
int NP_RequestData(uint16_t mask) { return Registered("request data " + std::to_string(mask)); }
int NP_GetData(TrackerData* data)
{
    *data = Frame;
    return GetDataResult;
}
int NP_StartCursor() { return Registered("start cursor"); }
int NP_StopCursor() { return Registered("stop cursor"); }
int NP_ReCenter() { return Registered("recenter"); }
int NP_StartDataTransmission() { return Registered("start transmission"); }
int NP_StopDataTransmission() { return Registered("stop transmission"); }

const char* FakeTrackerCalls() { return Calls.c_str(); }
void FakeTrackerSetFrame(const TrackerData* frame, int result)
{
    Frame = *frame;
    GetDataResult = result;
}
void FakeTrackerReset(int failingCall)
{
    Calls.clear();
    FailingCall = failingCall;
    Registration = 0;
    Frame = {};
    GetDataResult = 0;
}
}
