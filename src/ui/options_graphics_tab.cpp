// The Graphics tab of the options screen: levels of detail, the drawing
// switches, antialiasing, texture filtering and mip bias, texture sizes,
// the display adapter and the depth-buffer precision. Some changes reach
// the device at once, some rebuild the textures, and the adapter and the
// depth buffer take effect at the next start.
#include <cstdio>

#include "graphics/services.h"
#include "ui/local.h"

namespace {

// The sample counts and anisotropy levels the buttons may offer.
constexpr int MinSamples = 2, MaxSamples = 16;
// FilterLevelCount says how many entries from the front are offered. The level itself, not its
// index, goes into mipFilter, and 0 there stands for "none".
constexpr int AnisotropyLevels[] = {1, 2, 4, 8, 16};
// The depth-buffer buttons by "ZBD Select " index, in bits.
constexpr int DepthBits[4] = {15, 16, 24, 32};
// The shadowMode values follow the order of the shadow texts: 0 off, 1 low resolution, 2 high
// resolution.
constexpr int ShadowLowRes = 1;
constexpr int LineSize = 64;

// The tab holds the values, text buffers and pointer arrays that its rows refer to. Some of those
// pointers lead back into the tab itself, so it must not be copied or moved once it has been
// filled.
struct GraphicsTab : Screen {
    SettingsRecord edit;  // the rows point into this working copy
    // The label is given a pointer to this buffer, which is why the line is formatted into the tab
    // and not into a local array.
    char textureLine[LineSize] = {};
    char depthLine[LineSize] = {};
    // The dialog takes pointers to string pointers, as the text slots are. Adapter names have no
    // slot, so this array stands in as one and adapterTexts points at its elements.
    const char* adapterNames[MaxAdapters] = {};
    const char* const* adapterTexts[MaxAdapters] = {};
    const char* const* noYes[2] = {};
    const char* const* sky[3] = {};
    const char* const* shadows[3] = {};
    // By value, shown in reverse order: "+ mirror" 0 to "off" 2, "high res"
    // 0 and "low res" 1, "full" 0 and "compressed" 1.
    const char* const* drawn[3] = {};
    const char* const* textures[2] = {};
    const char* const* skins[2] = {};
};

// Names each setting this tab edits. A new row needs its field added here, or its change stays in
// the working copy.
void CommitGraphicsTab(Screen* screen, int, int)
{
    const GraphicsTab* tab = static_cast<const GraphicsTab*>(screen);
    CommitSettingsFields(tab->edit, &SettingsRecord::mainLod, &SettingsRecord::mirrLod, &SettingsRecord::dustLod,
                         &SettingsRecord::hazeEffect, &SettingsRecord::skyRes, &SettingsRecord::shadowMode,
                         &SettingsRecord::noTrees, &SettingsRecord::noFlags, &SettingsRecord::noRubber,
                         &SettingsRecord::antialiasing, &SettingsRecord::mipFilter, &SettingsRecord::mip0,
                         &SettingsRecord::mip1, &SettingsRecord::mip2, &SettingsRecord::mip3,
                         &SettingsRecord::halfTexRes, &SettingsRecord::localSkinsDds);
}

void HazeChanged(Screen* screen, int, int)
{
    // The commit comes first because the next line reads the haze value from Settings, not from
    // the working copy.
    CommitGraphicsTab(screen, 0, 0);
    SetDeviceHaze(Settings.hazeEffect);
    if (DeviceExists())
        ResetDevice();
}

// The card's capabilities are read again: a card that cannot draw shadows
// turns them off, which the player is told.
void ShadowsChanged(Screen* screen, int, int)
{
    GraphicsTab* tab = static_cast<GraphicsTab*>(screen);
    // The new mode has to be in Settings before the capabilities are read, since the comparison
    // below detects a refusal by finding another mode there afterwards.
    CommitGraphicsTab(screen, 0, 0);
    GetOptionsHooks().reportGraphicsCaps();
    if (Settings.shadowMode != tab->edit.shadowMode) {
        // Without copying the mode back, the row would go on showing the refused one and the next
        // commit from any row would write it into Settings again.
        tab->edit.shadowMode = Settings.shadowMode;
        ShowMessageBox(tab, GetText(TX_3a_crdnoshd));
    }
    // This reads the mode left after the check above. Low resolution gives 32, and both high
    // resolution and off give 64.
    EditDerivedSettings([](DerivedSettingsRecord& d) { d.shadowTextureSize = Settings.shadowMode == ShadowLowRes ? 32 : 64; });
}

// Full-size textures on a card that cannot use them go back to low
// resolution with a message; otherwise every graphics resource is made
// again at the new size.
void TexturesChanged(Screen* screen, int, int)
{
    GraphicsTab* tab = static_cast<GraphicsTab*>(screen);
    // A halfTexRes of 0 means full size. A maximum texture size of 512 fails the test and 1024
    // passes. With no device capabilities to go by, the choice is accepted. The car skins row
    // shares this handler, so the test runs for its changes too.
    if (tab->edit.halfTexRes == 0 && DeviceCaps() != nullptr && DerivedSettings.maxTextureSize < 1024) {
        // Changed before the commit, so that the full-size choice does not reach Settings from
        // here. The return then skips the rebuild.
        tab->edit.halfTexRes = 1;
        CommitGraphicsTab(screen, 0, 0);
        ShowMessageBox(tab, GetText(TX_3g_crdnoftx));
        return;
    }
    CommitGraphicsTab(screen, 0, 0);
    GetOptionsHooks().rebuildGraphics();
}

void ChooseSamples(Screen* screen, int, int samples)
{
    GraphicsTab* tab = static_cast<GraphicsTab*>(screen);
    // The value is the sample count on the button, such as 4 for "4x", or 0 from the "none"
    // button.
    tab->edit.antialiasing = samples;
    CommitGraphicsTab(screen, 0, 0);
}

void ChooseFilter(Screen* screen, int, int level)
{
    GraphicsTab* tab = static_cast<GraphicsTab*>(screen);
    tab->edit.mipFilter = level;
    CommitGraphicsTab(screen, 0, 0);
}

void AdapterChosen(Screen*, int, int row)
{
    // The record is copied, changed in one field and set as a whole, so the other card settings
    // keep their values. The row serves directly as the adapter's index, because the dialog's
    // texts are in the order of AdapterTable.
    CardSettingsRecord card = CardSettings;
    card.adapterIndex = row;
    SetCardSettings(card);
}

void OpenAdapterDialog(Screen* screen, int, int)
{
    GraphicsTab* tab = static_cast<GraphicsTab*>(screen);
    OpenChoiceDialog(tab, AdapterChosen, GetText(TX_3g_seladres), tab->adapterTexts, AdapterTable.count, 0,
                     CardSettings.adapterIndex);
}

void ChooseDepth(Screen* screen, int, int depthClass)
{
    CardSettingsRecord card = CardSettings;
    card.depthClass = depthClass;
    SetCardSettings(card);
    // Going back to the depth class already in use needs no restart, so no message appears then.
    if (depthClass != DepthClassInUse())
        ShowMessageBox(screen, GetText(TX_3e_rsqvnzbd));
}

// "none" over the first third of the value column, the counts sharing the
// rest; the value in effect in "Text Selected".
void AddCountButtons(GraphicsTab* tab, const char* label, float y, const int* counts, int n, int current,
                     UiAction action)
{
    const ColumnLayout& layout = CurrentColumnLayout;
    const float y2 = y + layout.rowHeight;
    // With a value column from 0.0 to 0.9, "none" ends at 0.3, and four counts get 0.15 each.
    const float noneX2 = layout.valueX1 + (layout.valueX2 - layout.valueX1) / 3;
    auto colour = [&](int value) {
        return InterfaceColour(value == current ? UiColour::TextSelected : UiColour::TextUnselected);
    };
    AddUiItem(nullptr, layout.labelX1, y, layout.labelX2, y2, UiWord(0), UiWord(label), UiWord(0), UiWord(), UiLabel,
              InterfaceColour(UiColour::TextUnselected), nullptr);
    AddUiItem(tab, layout.valueX1, y, noneX2, y2, UiWord(0), UiWord(GetText(TX_3a_smalnone)), UiWord(0), UiWord(),
              UiParamButton, colour(0), action);
    // The count n must be above 0. The caller leaves out the antialiasing row when no count is
    // usable, and FilterLevelCount answers at least 2.
    const float width = (layout.valueX2 - noneX2) / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        const float x1 = noneX2 + width * static_cast<float>(i);
        // The last button ends exactly at the column's edge, so rounding in the summed widths
        // cannot leave it short or long.
        const float x2 = i == n - 1 ? layout.valueX2 : x1 + width;
        AddUiItem(tab, x1, y, x2, y2, UiWord(counts[i]), UiWord("%dx"), UiWord(counts[i]), UiWord(),
                  UiIntNumberButton, colour(counts[i]), action);
    }
}

// The anisotropy levels a card offers: 1x and 2x up to a maximum of 3,
// one more level for each doubling after that.
int FilterLevelCount(int maxAnisotropy)
{
    // The answer is a number of entries in AnisotropyLevels: a maximum of 8 gives 4, which offers
    // 1x, 2x, 4x and 8x, and 16 gives all 5.
    if (maxAnisotropy <= 3)
        return 2;
    if (maxAnisotropy <= 7)
        return 3;
    return maxAnisotropy <= 15 ? 4 : 5;
}

void AddAdapterRow(GraphicsTab* tab, float y)
{
    const ColumnLayout& layout = CurrentColumnLayout;
    const char* name = GetCurrentAdapter()->description;
    // With fewer than two adapters there is nothing to choose, so the name is a plain label across
    // both columns.
    if (AdapterTable.count < 2) {
        AddUiItemUntranslated(nullptr, layout.labelX1, y, layout.valueX2, y + layout.rowHeight, UiWord(0), UiWord(name),
                              UiWord(0), UiWord(), UiLabel, InterfaceColour(UiColour::TitleGrey), nullptr);
        return;
    }
    AddUiItem(nullptr, layout.labelX1, y, layout.labelX2, y + layout.rowHeight, UiWord(0),
              UiWord(GetText(TX_3g_gadapter)), UiWord(0), UiWord(), UiLabel, InterfaceColour(UiColour::TextUnselected),
              nullptr);
    AddUiItemUntranslated(tab, layout.valueX1, y, layout.valueX2, y + layout.rowHeight, UiWord(0), UiWord(name),
                          UiWord(0), UiWord(), UiParamButton, InterfaceColour(UiColour::BigText), OpenAdapterDialog);
}

void AddDepthRow(GraphicsTab* tab, float y)
{
    const ColumnLayout& layout = CurrentColumnLayout;
    const int inUse = DepthClassInUse();
    // The line shows the class in use, while the buttons mark the one chosen in the card settings,
    // so the two can differ until the restart. A class outside 0 to 3 is shown as 0 bits.
    std::snprintf(tab->depthLine, LineSize, GetText(TX_3e_zbdopt_d), inUse >= 0 && inUse < 4 ? DepthBits[inUse] : 0);
    AddUiItemUntranslated(nullptr, layout.labelX1, y, layout.labelX2, y + layout.rowHeight, UiWord(0),
                          UiWord(tab->depthLine), UiWord(0), UiWord(), UiLabel,
                          InterfaceColour(UiColour::TextUnselected), nullptr);
    const float quarter = (layout.valueX2 - layout.valueX1) / 4;
    for (int i = 0; i < 4; ++i) {
        const float x1 = layout.valueX1 + quarter * static_cast<float>(i);
        const bool usable = DepthClassUsable(i);
        // Usability is tested first, so a chosen class that is not usable is drawn as unavailable
        // and not as selected. Such a button also gets no owner and no action.
        const UiColour colour = !usable ? UiColour::TextUnavailable
                                : i == CardSettings.depthClass ? UiColour::TextSelected
                                                               : UiColour::TextUnselected;
        AddUiItem(usable ? tab : nullptr, x1, y, x1 + quarter, y + layout.rowHeight, UiWord(DepthBits[i]), UiWord("%d"),
                  UiWord(i), UiWord(), UiIntNumberButton, InterfaceColour(colour), usable ? ChooseDepth : nullptr);
    }
}

void AddGraphicsRows(GraphicsTab* tab)
{
    SettingsRecord& s = tab->edit;
    const float row = CurrentColumnLayout.rowHeight;
    float y = -0.75f;
    // The helpers capture y by reference and move it down after each row, so the order of the
    // calls below is the order on the screen.
    auto slider = [&](TextId label, float* value, float minimum, float maximum) {
        AddSliderRow(tab, GetText(label), y, value, minimum, maximum, CommitGraphicsTab);
        y += row;
    };
    auto choice = [&](TextId label, int* value, int n, const char* const* const* texts, UiAction change, int style) {
        AddChoiceRow(tab, GetText(label), y, value, n, texts, change, 0, style);
        y += row;
    };
    auto space = [&] { y += row * 0.5f; };
    slider(TX_3a_usrldval, &s.mainLod, 0.4f, 1.0f);
    slider(TX_3a_mirldval, &s.mirrLod, 0.2f, 0.3f);
    slider(TX_3a_dstldval, &s.dustLod, 0.2f, 1.0f);
    space();
    choice(TX_3e_hazetext, &s.hazeEffect, 2, tab->noYes, HazeChanged, ChoiceStyleNormal);
    choice(TX_3g_draw_sky, &s.skyRes, 3, tab->sky, CommitGraphicsTab, ChoiceStyleNormal);
    choice(TX_3a_shtypopt, &s.shadowMode, 3, tab->shadows, ShadowsChanged, ChoiceStyleNormal);
    choice(TX_3g_treesopt, &s.noTrees, 3, tab->drawn, CommitGraphicsTab, ChoiceStyleReversed);
    choice(TX_3g_flagsopt, &s.noFlags, 3, tab->drawn, CommitGraphicsTab, ChoiceStyleReversed);
    choice(TX_3g_rubbropt, &s.noRubber, 3, tab->drawn, CommitGraphicsTab, ChoiceStyleReversed);
    space();
    // Counts from 2 to 16 make at most 15 entries, so the array cannot overflow.
    int samples[MaxSamples] = {};
    int sampleCount = 0;
    for (int n = MinSamples; n <= MaxSamples; ++n)
        if (MultisampleTypeUsable(n))
            samples[sampleCount++] = n;
    // Without a usable count the whole row is left out, and the rows below move up.
    if (sampleCount > 0) {
        AddCountButtons(tab, GetText(TX_3h_fsaa_txt), y, samples, sampleCount, s.antialiasing, ChooseSamples);
        y += row;
    }
    space();
    AddCountButtons(tab, GetText(TX_3h_mip_type), y, AnisotropyLevels, FilterLevelCount(DerivedSettings.maxAnisotropy),
                    s.mipFilter, ChooseFilter);
    y += row;
    slider(TX_3h_mipbias0, &s.mip0, -1.5f, 0.0f);
    slider(TX_3h_mipbias1, &s.mip1, -3.0f, 0.0f);
    slider(TX_3h_mipbias2, &s.mip2, -4.5f, 0.0f);
    slider(TX_3h_mipbias3, &s.mip3, -6.0f, 0.0f);
    space();
    choice(TX_3h_text_res, &s.halfTexRes, 2, tab->textures, TexturesChanged, ChoiceStyleReversed);
    // The division by 1048576 is done in double, which keeps the fraction: 50331648 becomes 48.0.
    // The translated text must therefore have a format for one double.
    std::snprintf(tab->textureLine, LineSize, GetText(TX_3g_texmemmb),
                  static_cast<double>(TotalTextureMemory()) / (1 << 20));
    AddUiItemUntranslated(nullptr, CurrentColumnLayout.labelX1, y, CurrentColumnLayout.valueX2, y + row, UiWord(0),
                          UiWord(tab->textureLine), UiWord(0), UiWord(), UiLabel,
                          InterfaceColour(UiColour::TextUnselected), nullptr);
    y += row;
    choice(TX_3g_carskins, &s.localSkinsDds, 2, tab->skins, TexturesChanged, ChoiceStyleReversed);
    AddAdapterRow(tab, y);
    y += row;
    AddDepthRow(tab, y);
}

Screen* GraphicsTabFrame(Screen* screen)
{
    GraphicsTab* tab = static_cast<GraphicsTab*>(screen);
    // A tab that is no longer alive saves the configuration, deletes itself and answers null, so
    // the caller must go on with the answer and not with the old pointer.
    if (!tab->alive) {
        SaveAllConfig();
        delete tab;
        return nullptr;
    }
    if (BeginOptionsTabFrame(tab, OptionsTabGraphics))
        AddGraphicsRows(tab);
    return tab;
}

} // namespace

Screen* OpenGraphicsTab(Screen* options)
{
    GraphicsTab* tab = new GraphicsTab;
    tab->edit = Settings;
    tab->noYes[0] = GetTextSlot(TX_3a_small_no);
    tab->noYes[1] = GetTextSlot(TX_3a_smallyes);
    // The position of each text is the setting's value, so reordering these arrays would change
    // what a stored setting means.
    const TextId sky[3] = {TX_3a_smalloff, TX_3h_smallb16, TX_3h_smallb32};
    const TextId shadows[3] = {TX_3a_smalloff, TX_3a_optlores, TX_3a_opthires};
    const TextId drawn[3] = {TX_3g_plus_mir, TX_3g_opt_main, TX_3a_smalloff};
    for (int i = 0; i < 3; ++i) {
        tab->sky[i] = GetTextSlot(sky[i]);
        tab->shadows[i] = GetTextSlot(shadows[i]);
        tab->drawn[i] = GetTextSlot(drawn[i]);
    }
    tab->textures[0] = GetTextSlot(TX_3a_opthires);
    tab->textures[1] = GetTextSlot(TX_3a_optlores);
    tab->skins[0] = GetTextSlot(TX_3g_optsfull);
    tab->skins[1] = GetTextSlot(TX_3g_optcompr);
    for (int i = 0; i < AdapterTable.count && i < MaxAdapters; ++i) {
        tab->adapterNames[i] = AdapterTable.adapters[i].description;
        // Points at the element inside the tab, so it stays valid for as long as the tab exists.
        tab->adapterTexts[i] = &tab->adapterNames[i];
    }
    return InitOptionsTab(tab, options, GraphicsTabFrame);
}
