// Pending: the garage's setup pages and car information are built with
// their own work. Until then the garage shows no pages below the car: no
// setup value can be edited there, the tab choice is only remembered and
// no colourable parts are known.
#include "ui/garage.h"

namespace {
int CarInfoTabValue = 0;
}

const int& CarInfoTab = CarInfoTabValue;

void DrawCarInfoPanel(GaragePageState&) {}

void SelectCarInfoTab(int value)
{
    CarInfoTabValue = value >= 0 && value <= 8 ? value : 0;
}

void FindMirrorParts(CarObject*) {}
