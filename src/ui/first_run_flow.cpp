// The first-run flow: a new user goes through the driver settings, the
// agreement, the garage, the controls and a closing text before the root
// screen opens; declining ends the program through the credits.
#include "devices/services.h"
#include "ui/local.h"
#include "world/services.h"

namespace {

enum FirstRunStep : int {
    StepDeclined = -1,
    StepDriver = 0,
    StepAgreement = 1,
    StepGarage = 2,
    StepControls = 3,
    StepClosingText = 4,
    StepDone = 5,
};

struct FirstRunFlow : Screen {
    int step = StepDriver;
    int pendingMove = 0;  // -1 back, +1 forward, 0 none
    Screen* (*createRoot)(Screen* parent) = nullptr;
};

// The back (value 0) and forward (value 1) buttons: the page closes and
// frees itself, and the flow moves on its next frame.
void MoveFirstRun(Screen* screen, int, int forward)
{
    auto* flow = static_cast<FirstRunFlow*>(screen);
    if (flow->child == nullptr || flow->child->child != nullptr)
        return;
    CloseScreen(flow->child);
    StepChildScreen(flow);
    flow->pendingMove = forward ? 1 : -1;
}

// The page of the new step as the flow's child; the end of the flow gives
// the screen that takes its place (null while the flow goes on).
Screen* EnterStep(FirstRunFlow& flow)
{
    switch (flow.step) {
    case StepAgreement:
        OpenChildScreen(&flow, OpenHelpScreen(&flow, "Agreement", GetHelpTopic(HelpAgreement).name, HelpFirstRunPage));
        return nullptr;
    case StepGarage: OpenChildScreen(&flow, OpenGarageFirstRun(&flow)); return nullptr;
    case StepControls: OpenChildScreen(&flow, OpenControlsTabFirstRun(&flow)); return nullptr;
    case StepClosingText: OpenChildScreen(&flow, OpenTipsPanel(&flow)); return nullptr;
    case StepDone: {
        Screen* root = flow.createRoot != nullptr ? flow.createRoot(flow.parent) : nullptr;
        SaveAllConfig();
        SaveCalibration();
        return root;
    }
    default: {
        if (CurrentWorld != nullptr)
            UnloadWorld();
        return OpenCreditsScreen(flow.parent);
    }
    }
}

// The pending move: the next step (going back from the agreement
// declines); a step that ends the flow gives the screen after it.
Screen* TakePendingMove(FirstRunFlow& flow, bool& ended)
{
    flow.step += flow.pendingMove;
    if (flow.step <= 0)
        flow.step = StepDeclined;
    flow.pendingMove = 0;
    Screen* next = EnterStep(flow);
    ended = flow.step == StepDone || flow.step == StepDeclined;
    return next;
}

const char* ForwardText(int step)
{
    if (step == StepAgreement)
        return "agree";
    return step < StepClosingText ? GetText(TX_3a_next_btn) : nullptr;
}

Screen* FirstRunFrame(Screen* screen)
{
    auto* flow = static_cast<FirstRunFlow*>(screen);
    if (flow->pendingMove != 0) {
        bool ended = false;
        Screen* next = TakePendingMove(*flow, ended);
        if (ended) {
            delete flow;
            return next;
        }
    }
    if (!flow->alive) {
        delete flow;
        return nullptr;
    }
    StepChildScreen(flow);
    if (flow->child != nullptr && flow->child->child == nullptr && !DisplayPass.skipDrawing) {
        const char* back = flow->step <= StepAgreement ? GetText(TX_3a_exit_btn) : nullptr;
        AddBackButton(flow, 0, MoveFirstRun, back);
        AddRightButton(flow, 1, MoveFirstRun, ForwardText(flow->step), 0);
    }
    if (flow->child == nullptr && ProgramMode.quitState != 0)
        CloseScreen(flow);
    UpdateMusic(0);
    return flow;
}

void FirstRunKey(Screen* screen, int code)
{
    if (code == 27 || code == 'Q' || code == 'X')
        CloseScreen(screen);
}

} // namespace

Screen* OpenFirstRunFlow(Screen* parent, Screen* (*createRoot)(Screen* parent))
{
    auto* flow = new FirstRunFlow;
    InitScreen(flow, parent, FirstRunFrame, FirstRunKey, DefaultScreenMouse, nullptr, 1);
    SetCurrentScreen(flow);
    flow->createRoot = createRoot;
    OpenChildScreen(flow, OpenDriverTabFirstRun(flow));
    return flow;
}

int GetFirstRunStep(const Screen* flow) { return static_cast<const FirstRunFlow*>(flow)->step; }
