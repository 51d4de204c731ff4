// The held output of a car stepped ahead of its turn: what the second car
// of a pair in lockstep sends before the first car's work after its move
// is kept here, in the order sent, and sent when its turn comes.
#include <cstring>

#include "vehicle/local.h"

namespace {

// Room for what one car sends from its step up to its move and as its
// sub-steps end: a pit stop's packets, a dent for each of its contact
// points, a penalty, a message or two. Far more than a step can send.
constexpr int HeldOutputCount = 96;
constexpr int HeldOutputBytes = 4096;
// The longest message line held, its end included: longer than any line
// the message list shows.
constexpr int HeldLineBytes = 1024;

struct HeldOutput {
    void (*send)(const uint8_t* bytes, int length);
    int start = 0;
    int length = 0;
};

// Lives for one pair's step: filled while held, emptied by its release.
struct CarOutputHoldRecord {
    bool holding = false;
    int count = 0;
    int used = 0;
    HeldOutput outputs[HeldOutputCount];
    uint8_t bytes[HeldOutputBytes];
};
CarOutputHoldRecord CarOutputHold;

// A message line as held: its colour, then its text and end.
void HoldLine(void (*send)(const uint8_t*, int), const char* text, int colour)
{
    uint8_t line[sizeof(int32_t) + HeldLineBytes];
    const int32_t colourWord = colour;
    std::memcpy(line, &colourWord, sizeof colourWord);
    const size_t length = text ? strnlen(text, HeldLineBytes - 1) : 0;
    std::memcpy(line + sizeof colourWord, text ? text : "", length);
    line[sizeof colourWord + length] = 0;
    HoldCarOutput(send, line, int(sizeof colourWord + length + 1));
}

// The word at the start of held bytes: a line's colour, a sound's effect.
int32_t HeldWord(const uint8_t* bytes)
{
    int32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

const char* LineText(const uint8_t* line) { return reinterpret_cast<const char*>(line + sizeof(int32_t)); }

// The message hooks handed out while held, and the sound hooks: each
// output held, sent through the installed hook on release; the sound's
// questions go straight to the installed hooks.
CarMessageHooks MakeHeldMessageHooks()
{
    CarMessageHooks messages;
    messages.printMessage = [](const char* text, int colour) {
        HoldLine([](const uint8_t* l, int) { GetCarMessageHooks().printMessage(LineText(l), HeldWord(l)); }, text,
                 colour);
    };
    messages.printError = [](const char* text) {
        HoldLine([](const uint8_t* l, int) { GetCarMessageHooks().printError(LineText(l)); }, text, 0);
    };
    messages.printNotice = [](const char* text) {
        HoldLine([](const uint8_t* l, int) { GetCarMessageHooks().printNotice(LineText(l)); }, text, 0);
    };
    messages.printLoadError = [](const char* path) {
        HoldLine([](const uint8_t* l, int) { GetCarMessageHooks().printLoadError(LineText(l)); }, path, 0);
    };
    messages.printNetDebug = [](const char* text, int colour) {
        HoldLine([](const uint8_t* l, int) { GetCarMessageHooks().printNetDebug(LineText(l), HeldWord(l)); },
                 text, colour);
    };
    return messages;
}

CarSoundHooks MakeHeldSoundHooks()
{
    CarSoundHooks sound;
    sound.isSoundRunning = [] { return MutableVehicleHooks.sound.isSoundRunning(); };
    sound.feedGameSound = [](ObjectSet* set, int drawnAfter) { MutableVehicleHooks.sound.feedGameSound(set, drawnAfter); };
    sound.playInterfaceSound = [](int effect) {
        const int32_t word = effect;
        HoldCarOutput([](const uint8_t* b, int) { GetCarSoundHooks().playInterfaceSound(HeldWord(b)); },
                      reinterpret_cast<const uint8_t*>(&word), sizeof word);
    };
    return sound;
}

const CarMessageHooks HeldMessageHooks = MakeHeldMessageHooks();
const CarSoundHooks HeldSoundHooks = MakeHeldSoundHooks();

}  // namespace

bool IsCarOutputHeld() { return CarOutputHold.holding; }

void HoldCarOutput(void (*send)(const uint8_t* bytes, int length), const uint8_t* bytes, int length)
{
    CarOutputHoldRecord& hold = CarOutputHold;
    if (length < 0 || hold.count == HeldOutputCount || length > HeldOutputBytes - hold.used) {
        // Nothing is lost: out of its turn rather than never.
        LogPrintf("HoldCarOutput : no room for %d bytes, sent out of turn", length);
        hold.holding = false;
        send(bytes, length);
        hold.holding = true;
        return;
    }
    std::memcpy(hold.bytes + hold.used, bytes, size_t(length));
    hold.outputs[hold.count++] = {send, hold.used, length};
    hold.used += length;
}

void StartCarOutputHold() { CarOutputHold.holding = true; }

void PauseCarOutputHold() { CarOutputHold.holding = false; }

void ReleaseCarOutput()
{
    CarOutputHoldRecord& hold = CarOutputHold;
    hold.holding = false;
    // A sender may hold nothing now, so the list stays put while it runs.
    for (int i = 0; i < hold.count; ++i)
        hold.outputs[i].send(hold.bytes + hold.outputs[i].start, hold.outputs[i].length);
    hold.count = hold.used = 0;
}

const CarMessageHooks* HeldCarMessageHooks() { return CarOutputHold.holding ? &HeldMessageHooks : nullptr; }

const CarSoundHooks* HeldCarSoundHooks() { return CarOutputHold.holding ? &HeldSoundHooks : nullptr; }

void ResetCarOutputHold()
{
    CarOutputHold.holding = false;
    CarOutputHold.count = CarOutputHold.used = 0;
}
