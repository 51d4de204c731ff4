// The garage pages' state that lives for the whole run: the page shown,
// the downforce test speed and the car's parts that take the colours. It
// is kept apart from the pages, so that the interface's reset reaches it
// without drawing the garage's screens into every program.
#include "ui/garage_pages.h"
#include "ui/local.h"

namespace {

constexpr float StartAeroTestSpeed = 40.0f;

int CarInfoTabValue = 0;
float AeroTestSpeedValue = StartAeroTestSpeed;

} // namespace

const int& CarInfoTab = CarInfoTabValue;
const float& AeroTestSpeed = AeroTestSpeedValue;
MirrorPartLists MutableMirrorParts;
const MirrorPartLists& MirrorParts = MutableMirrorParts;

void SetAeroTestSpeed(float metresPerSecond) { AeroTestSpeedValue = metresPerSecond; }

void ResetGaragePages()
{
    CarInfoTabValue = 0;
    AeroTestSpeedValue = StartAeroTestSpeed;
    MutableMirrorParts = {};
}

void SelectCarInfoTab(int value) { CarInfoTabValue = value >= 0 && value < CarInfoTabCount ? value : 0; }
