// What the garage page tests share: a car of the generated data folder on
// the garage's page state with hooks that record their calls, the pages
// drawn into the display list, items found by their text, and clicks
// through the standard pointer handling.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "pointer_fixture.h"
#include "support/car_fixture.h"
#include "ui/garage_pages.h"

class GaragePagesTest : public PointerTest {
protected:
    static constexpr int GarageColumnLayout = 7;
    void SetUp() override
    {
        PointerTest::SetUp();
        ResetVehicleTables();
        previous = std::filesystem::current_path();
        const std::string folder = GameFolder();
        ASSERT_FALSE(folder.empty()) << "the data builder failed";
        std::filesystem::current_path(folder);
        SelectCarInfoTab(CarInfoTabInfo);
        SetAeroTestSpeed(40);
        // The garage's rows: the layout its title selects.
        SelectColumnLayout(GarageColumnLayout);
    }
    void TearDown() override
    {
        if (constructed)
            DestroyCar(car);
        std::filesystem::current_path(previous);
        ResetVehicleTables();
        PointerTest::TearDown();
    }

    // Loads a car of the folder with its first built-in setup and points the
    // page state at it and at a copy of that setup, as the garage does.
    bool LoadCar(int index)
    {
        if (constructed)
            DestroyCar(car);
        car.~CarObject();
        new (&car) CarObject();
        ConstructCar(car);
        constructed = true;
        loaded = LoadCarData(car, CarNameTable[index].code, 0, 0, nullptr, 0, nullptr) == 1;
        if (!loaded)
            return false;
        setup = *car.data.setup;
        colours = *car.data.colour;
        state = {};
        state.owner = &owner;
        state.hooks = {Record, Record, Record, Record, Record, Record, Record, Record, Record, Record};
        state.setup = &setup;
        state.colours = &colours;
        state.car = &car;
        return true;
    }
    // The first car of the folder for which the test holds, or -1.
    template <typename Test>
    int FindCar(Test test)
    {
        for (int i = 0; i < CarCount; ++i)
            if (LoadCar(i) && test(car))
                return i;
        return -1;
    }

    // One pass of the page shown: the display list holds its items.
    void DrawPage(int tab)
    {
        SelectCarInfoTab(tab);
        ClearDisplayList();
        DrawCarInfoPanel(state);
    }

    // The items showing a text of the table (by its slot's text).
    static std::vector<const UiItem*> ItemsWithText(const char* text)
    {
        std::vector<const UiItem*> found;
        for (int i = 0; i < DisplayList.count; ++i)
            if (DisplayList.items[i].text.Text() == text)
                found.push_back(&DisplayList.items[i]);
        return found;
    }
    static const UiItem* ItemWithText(const char* text)
    {
        const std::vector<const UiItem*> found = ItemsWithText(text);
        return found.empty() ? nullptr : found.front();
    }
    // The item of a kind that follows the label (the row's controls come
    // after its label).
    static const UiItem* ItemAfter(const UiItem* label, int kind)
    {
        for (const UiItem* item = label + 1; item < DisplayList.items + DisplayList.count; ++item)
            if (item->kind == kind)
                return item;
        return nullptr;
    }
    static std::string Shown(const UiItem& item)
    {
        char buffer[256];
        return UiItemText(item, buffer, sizeof buffer);
    }
    // Presses and releases the left button over the item.
    void Click(const UiItem& item)
    {
        PointAt((item.x1 + item.x2) / 2, (item.y1 + item.y2) / 2);
        Press();
        Release();
    }

    std::filesystem::path previous;
    bool constructed = false, loaded = false;
    CarObject car;
    CarSetup setup;
    ColourConfig colours;
    GaragePageState state;
};
