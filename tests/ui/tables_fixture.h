// A test that starts and ends with the core's and the interface's tables at
// their start-up state, in a temporary folder of its own (the debug log and
// the settings files go there).
#pragma once

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "ui/local.h"

// Closes every screen under the parent, each from the deepest, for at most
// the given passes; a screen frees itself one frame later, as on a quit.
template <typename RunFrame>
void CloseScreensUnder(Screen& parent, int passes, RunFrame frame)
{
    for (int i = 0; i < passes && parent.child != nullptr; ++i) {
        Screen* deepest = parent.child;
        while (deepest->child != nullptr && deepest->child->alive)
            deepest = deepest->child;
        if (deepest->alive)
            CloseScreen(deepest);
        frame();
    }
}

class UiTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetCoreTables();
        ResetUiTables();
    }
    void TearDown() override
    {
        ResetUiTables();
        ResetCoreTables();
    }
    TempFolder folder;
};
