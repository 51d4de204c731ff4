// The name tags over the cars: placed 1.5 m above the roof in camera
// space, shown within a distance that shrinks in the mirror, fading out
// over the last fifth of it, and left for the car's deferred drawing.
#include <algorithm>
#include <cstdio>

#include "graphics/local.h"
#include "session/services.h"

namespace {

NameTagTableRecord MutableNameTags;

static_assert(NameTagSlots == MaxRacePlayers, "a tag for every race slot");

constexpr float TagLift = 1.5f;          // m above the roof
constexpr int32_t NearestTag = 16384;    // 0.25 m in front of the eye
constexpr float TagTextSize = 0.3f;
constexpr float TagClipMargin = 0.225f;  // m around the text's half width
// The tag is fully opaque up to this share of its range.
constexpr float FadeStart = 0.8f;

// The text of the tag: the lag of a late car, the name with the car's
// status tag or its lag, or the name alone.
void FormatTagText(NameTag& tag, const NameTagSubject& subject)
{
    if (subject.lagging)
        std::snprintf(tag.text, sizeof tag.text, "LAG (%.2f)", double(subject.lag));
    else if (subject.tag && subject.tag[0])
        std::snprintf(tag.text, sizeof tag.text, "%s^8 (%s)", subject.name, subject.tag);
    else if (subject.showLag)
        std::snprintf(tag.text, sizeof tag.text, "%s^8 (%.2f)", subject.name, double(subject.lag));
    else
        std::snprintf(tag.text, sizeof tag.text, "%s", subject.name);
}

uint8_t TagAlpha(float distance, float range)
{
    const float fadeFrom = FadeStart * range;
    if (distance <= fadeFrom)
        return 255;
    const int fade = RoundToInt32(255.0 * double(distance - fadeFrom) / double(range - fadeFrom));
    return uint8_t(Clamp(255 - fade, 0, 255));
}

// The highest point of the car's body model above its origin (m).
float CarRoofHeight(const CarObject& car)
{
    const ObjectModel* model = car.data.bodyModel;
    if (!model || model->points.empty())
        return 0;
    int32_t top = model->points.front().position.z.raw;
    for (const ModelPoint& point : model->points)
        top = std::max(top, point.position.z.raw);
    return FixedToMetres(Fixed(top));
}

} // namespace

const NameTagTableRecord& NameTags = MutableNameTags;

int MakeNameTag(NameTag& tag, const NameTagSubject& subject, int mirror)
{
    tag = NameTag{};
    tag.mirrored = uint8_t(mirror ? 1 : 0);
    const Camera& camera = *CurrentCamera;
    FixedVector point = subject.position;
    point.z += FixedFromMetres(subject.roofHeight + TagLift);
    FixedVector view;
    RotateVector(ViewState.transform.matrix, point - camera.position, view);
    if (view.z.raw < NearestTag)
        return 0;
    float distance = FixedToMetres(view.z);
    if (camera.halfWidthFactor > 0 && camera.halfWidthFactor < 1)
        distance *= camera.halfWidthFactor;
    const float range = mirror ? MirrorNameTagRange : NameTagRange;
    if (distance >= range)
        return 0;
    FormatTagText(tag, subject);
    tag.codePage = subject.lagging ? 0 : subject.codePage;
    const float halfWidth = GetGraphicsTextHooks().textWidth(tag.text, TagTextSize, tag.codePage) / 2;
    if (SphereClipMask(view, FixedFromMetres(halfWidth + TagClipMargin).raw) == ClipOutside) {
        tag.text[0] = 0;
        return 0;
    }
    tag.colour = uint32_t(TagAlpha(distance, range)) << 24 | NameTagRgb;
    tag.x = FixedToMetres(view.x) + (mirror ? halfWidth : -halfWidth);
    tag.y = FixedToMetres(view.y);
    tag.z = FixedToMetres(view.z);
    return 1;
}

void UpdateNameTag(int slot, int mirror)
{
    if (slot < 0 || slot >= NameTagSlots)
        return;
    NameTag& tag = MutableNameTags.tags[size_t(slot)];
    const Race* race = CurrentRace;
    const CarObject* car = race && slot < RaceSlotsInUse(*race) ? race->players[slot].car : nullptr;
    if (!car) {
        tag = NameTag{};
        return;
    }
    const RacePlayer& player = race->players[slot];
    NameTagSubject subject;
    subject.position = car->position;
    subject.roofHeight = CarRoofHeight(*car);
    subject.name = player.descriptor.name;
    if (InputState.ctrlHeld && InputState.shiftHeld) {
        const char* user = GetRaceHooks().connectionUserName(player.descriptor.connection);
        if (user)
            subject.name = user;
    }
    subject.tag = car->race.result.tag;
    subject.codePage = car->race.result.tagCodePage;
    MakeNameTag(tag, subject, mirror);
}

void ClearNameTag(int slot)
{
    if (slot >= 0 && slot < NameTagSlots)
        MutableNameTags.tags[size_t(slot)] = NameTag{};
}

void ResetOverlays() { MutableNameTags = NameTagTableRecord{}; }
