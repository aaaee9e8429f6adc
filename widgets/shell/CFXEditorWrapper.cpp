/*
 * Builds and runs the window around one plug-in's effect view. The constructor chooses that view
 * and takes the shared bitmaps, prepeareGUI makes the common controls for each opened window, and
 * close gives them up again. Meter data crosses threads through atomics: notifyProcessedSamples
 * publishes peaks and limiter gain and bumps a counter, and the idle notices the new count and
 * hands the values to the meters. The gear button swaps the effect view for the system page, which
 * also pauses the level feed. The effect view and the readout label outlive a single window, so
 * closing treats them apart from the other views.
 */
#include "widgets/shell/CFXEditorWrapper.h"

#include "core/params/ParameterProperty.h"
#include "core/plugin/BundleHooks.h"
#include "core/plugin/InsertFX.h"
#include "core/plugin/VerdanPlugin.h"
#include "graphics/base/DisplayColors.h"
#include "graphics/fonts/CFontDesc.h"
#include "graphics/png/CBitmap.h"
#include "gui/frame/CFrame.h"
#include "gui/text/CTextLabel.h"
#include "gui/text/Pavo_TextEdit.h"
#include "presets/PresetBrowser.h"
#include "presets/SingleFXPresetInterface.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/display/Pavo_ParamDisplay.h"
#include "widgets/editor/CFXGenericEditor.h"
#include "widgets/editor/CFXPlainEditor.h"
#include "widgets/knobs/Pavo_AnimKnob.h"
#include "widgets/meters/CLEDVUMeter.h"
#include "widgets/shell/CReadoutFrame.h"
#include "widgets/syspage/CSysPage.h"
#include "update/views/UpdateNotification.h"

#include <algorithm>

using Pavo::CBitmap;
using Pavo::CRect;

namespace
{
// The window bitmaps every shell of the bundle shares.
CBitmap* gBackground = nullptr;
CBitmap* gLeftVU = nullptr;
CBitmap* gRightVU = nullptr;
CBitmap* gGainDial = nullptr;
CBitmap* gBypass = nullptr;
CBitmap* gGearWheel = nullptr;
CBitmap* gLimiterBtn = nullptr;
CBitmap* gSysPage = nullptr;
CBitmap* gArrowDwn = nullptr;
CBitmap* gArrowLeft = nullptr;
CBitmap* gArrowRight = nullptr;
CBitmap* gLimiterVU = nullptr;
CBitmap* gUpdateButton = nullptr;
CBitmap* gSupportButton = nullptr;

using SharedBitmap = Pavo::CFXGenericEditor::SharedBitmap;
// In loading order; the limiter deliverable skips the limiter button.
const SharedBitmap kWindowBitmaps[] = {
    {&gBackground, "Background.png"},     {&gLeftVU, "VU_Left.png"},
    {&gRightVU, "VU_Right.png"},          {&gGainDial, "GainDialsFilmstrip.png"},
    {&gBypass, "BypassButton.png"},       {&gGearWheel, "Zahnrad.png"},
    {&gLimiterBtn, "LimiterButton.png"},  {&gSysPage, "Syspage.png"},
    {&gArrowDwn, "ArrowDownBig.png"},     {&gArrowLeft, "ArrowLeftBig.png"},
    {&gArrowRight, "ArrowRightBig.png"},  {&gLimiterVU, "VU_Limiter_GR.png"},
    {&gUpdateButton, "ButtonUpdateCheck.png"}, {&gSupportButton, "ButtonSupport.png"},
};

constexpr int kGainDialFrames = 128;
constexpr float kGainSnapPoint = 0.5f;
constexpr float kGainSnapSize = 0.08f;
constexpr int kButtonFrameHeight = 49;
constexpr int kReadoutFontSize = 12;
constexpr int kGainFontSize = 10;
constexpr long kBoldFace = 1;
// What the update check names the suite as, and its packed version 1.0.16.
constexpr const char* kUpdateProductName = "Zuvo Holm";
constexpr const char* kUpdateWebId = "Holm";
// One byte per part: 0x01, 0x00 and 0x10, and hexadecimal 10 is 16.
constexpr int kUpdateVersion = 0x10010;
constexpr float kLevelRangeDb = 48.0f;
constexpr float kReductionRangeDb = 24.0f;
// The system page ends where this bar starts. Its bottom edge is written as H - 88 + 46, which is
// H - 42, so both must change together.
constexpr double kBottomBar = 42;
constexpr int kPresetFontSize = 11;
constexpr int kPresetNameMaxChars = 200;

} // namespace

CFXEditorWrapper::CFXEditorWrapper(CVerdan_ArvoPlugin* plugin)
    : Pavo::CPavoraEditor(plugin), verdan(plugin), limiterControls(getPluginHasOutputLimiter())
{
    effectView = plugin ? plugin->getInsertFXEditor() : nullptr;
    // An effect without an editor of its own gets a plain one here, and the effect is told about
    // it. The shell owns only this fallback, which is why it is also kept in plainEditor: the
    // destructor forgets that pointer and leaves any other effect view alone.
    if (!effectView && plugin && plugin->getEffect())
    {
        plainEditor = new Pavo::CFXPlainEditor(plugin->getEffect());
        plugin->getEffect()->setPlainEditor(plainEditor);
        effectView = plainEditor;
    }
    if (effectView)
    {
        Pavo::CFXGenericEditor::openResources();
        for (const SharedBitmap& b : kWindowBitmaps)
        {
            // The entry is recognised by the address of its global, since the pointer stored there
            // may be null or already set by another shell.
            if (!limiterControls && b.global == &gLimiterBtn) continue;
            Pavo::CFXGenericEditor::shareGlobalBitmap(b.global, b.name);
        }
        Pavo::CFXGenericEditor::closeResources();
        if (gBackground) setSize(int(gBackground->getWidth()), int(gBackground->getHeight()));
    }
    if (gBackground && effectView)
    {
        // The effect view covers the whole background, and its resulting rectangle is the base for
        // placing the readout line, the system page and the gear button.
        effectView->setViewSize(CRect(0, 0, gBackground->getWidth(), gBackground->getHeight()), true);
        effectRect = effectView->getViewSize();
    }
    // Only a first place for the label; prepeareGUI sets it again from effectRect. The line starts
    // 32 above the bottom and is 21 high, so in a window 400 high it runs from 368 to 389.
    const double h = effectRect.getHeight() - effectRect.top;
    readoutLabel = new Pavo::CTextLabel(CRect(179, h - 32, 179 + 299, h - 32 + 21), "", nullptr, 0);
    readoutLabel->setFont(Pavo::kNormalFont, kReadoutFontSize);
    readoutLabel->setTextTransparency(true);
    readoutLabel->setTransparency(true);
    readoutLabel->setTxtFace(kBoldFace);
    readoutLabel->setFontColor(kDisplayTextColor);
    updateSession.initialize(kUpdateProductName, kUpdateWebId, kUpdateVersion, nullptr);
    if (plugin) updateSession.setWrapperType(plugin->getHostedPluginType());
}

// The order matters: the window closes first, because its views were built on the bitmaps released
// next, and the label goes only after the frame that writes into it.
CFXEditorWrapper::~CFXEditorWrapper()
{
    // A window the host never closed goes with the editor.
    if (isOpen()) close();
    for (CBitmap** b : {&gLeftVU, &gRightVU, &gGainDial, &gBypass, &gGearWheel, &gLimiterBtn, &gSysPage, &gBackground,
                        &gArrowDwn, &gArrowLeft, &gArrowRight, &gLimiterVU, &gUpdateButton, &gSupportButton})
    {
        if (!limiterControls && b == &gLimiterBtn) continue;
        Pavo::CFXGenericEditor::releaseGlobalBitmap(b);
    }
    readoutLabel->forget();
    if (plainEditor)
    {
        // The effect must drop its pointer before the shell gives up its reference, or it could be
        // left pointing at a deleted view.
        if (verdan && verdan->getEffect()) verdan->getEffect()->setPlainEditor(nullptr);
        plainEditor->forget();
    }
}

Pavo::CFrame* CFXEditorWrapper::getNewCreateFrame(const CRect& rect, void* parentView, Pavo::CPavoraEditor* editor)
{
    return new Pavo::CReadoutFrame(rect, parentView, editor, readoutLabel);
}

// Makes the controls anew for each window. The effect view and the readout label are only added
// again, because they belong to the shell's whole life.
void CFXEditorWrapper::prepeareGUI(Pavo::CFrame* frame)
{
    if (!frame || !verdan) return;
    frame->setBackground(gBackground);
    if (effectView) frame->addView(effectView);
    const double H = effectRect.getHeight();

    addMeters(frame);
    addGainControls(frame);
    addHeaderButtons(frame);
    if (readoutLabel)
    {
        readoutLabel->setViewSize(CRect(179, H - 32, 179 + 299, H - 32 + 21));
        frame->addView(readoutLabel);
        // A second reference for the time the label is in a window. close drops it, while the one
        // from the constructor keeps the label for the next window.
        readoutLabel->remember();
    }

    addSystemPage(frame, H);
    addPresetControls(frame);
    updateNotice =
        Ombrin::CUpdateNotification::createUpdateHandler(frame, Pavo::CPoint(2, 2), &updateSession);
    // Matches the page that was just added hidden; left at true, it would stop the audio thread
    // from publishing levels.
    pageShown.store(false, std::memory_order_relaxed);
}

void CFXEditorWrapper::addMeters(Pavo::CFrame* frame)
{
    inputMeter = new Pavo::CLEDVUMeter(CRect(31, 78, 31 + 55, 78 + 147), 2, 5, 5, 2, gLeftVU, gRightVU);
    inputMeter->setRange(kLevelRangeDb);
    frame->addView(inputMeter);
    outputMeter = new Pavo::CLEDVUMeter(CRect(614, 78, 614 + 55, 78 + 147), 2, 5, 5, 2, gLeftVU, gRightVU);
    outputMeter->setRange(kLevelRangeDb);
    frame->addView(outputMeter);
    if (limiterControls)
    {
        grMeter = new Pavo::CLimiterGainReductionVU(CRect(424, 0, 424 + 10, 46), 1, 1, 11, 10, gLimiterVU, nullptr);
        grMeter->setKnee(1.0f);
        grMeter->setRange(kReductionRangeDb);
        grMeter->setHeadroom(0.0f);
        frame->addView(grMeter);
    }
}

// The knob's height is one frame of the dial strip, the strip's height divided by 128. A strip
// 4992 high would give 39, so the knob would run from 233 to 272, where the value display begins.
// Without the bitmap both knob sizes are 0.
void CFXEditorWrapper::addGainControls(Pavo::CFrame* frame)
{
    const double dialW = gGainDial ? gGainDial->getWidth() : 0;
    const double dialH = gGainDial ? gGainDial->getHeight() / kGainDialFrames : 0;
    auto makeKnob = [&](double x, Arvo::ParameterProperty* p) {
        auto* knob = new Pavo::Pavo_AnimKnob(CRect(x, 233, x + dialW, 233 + dialH), nullptr, 0, kGainDialFrames, dialH,
                                             gGainDial, Pavo::CPoint(0, 0), p);
        knob->setUseSnap(true);
        knob->setSnapPoint(kGainSnapPoint);
        knob->setSnapSize(kGainSnapSize);
        knob->setCircularHitTest(true);
        knob->setEaseDisplay(false);
        return knob;
    };
    auto makeDisplay = [&](double x, Arvo::ParameterProperty* p) {
        auto* d = new Pavo::Pavo_ParamDisplay(CRect(x, 272, x + 52, 272 + 13), nullptr, 0);
        d->setTransparency(true);
        d->setTextTransparency(true);
        d->setFont(Pavo::kNormalFont, kGainFontSize);
        d->setFontColor(kDisplayTextColor);
        d->setTxtFace(kBoldFace);
        d->setAttachedProperty(p);
        return d;
    };
    Arvo::ParameterProperty* inGain = verdan->getCommonParameter(CVerdan_ArvoPlugin::kInputGain);
    Arvo::ParameterProperty* outGain = verdan->getCommonParameter(CVerdan_ArvoPlugin::kOutputGain);
    inputKnob = makeKnob(14, inGain);
    frame->addView(inputKnob);
    inputDisplay = makeDisplay(31, inGain);
    frame->addView(inputDisplay);
    outputKnob = makeKnob(598, outGain);
    frame->addView(outputKnob);
    outputDisplay = makeDisplay(614, outGain);
    frame->addView(outputDisplay);
}

void CFXEditorWrapper::addHeaderButtons(Pavo::CFrame* frame)
{
    bypassButton = new Pavo::Pavo_ActionButton(CRect(291, 0, 291 + 107, 49), this, kTagBypass, gBypass,
                                               kButtonFrameHeight, true, 1.0f);
    // The two button images overlap, bypass from 291 to 398 and limiter from 347 to 454. Their
    // mouse areas, 313 to 376 and 378 to 422, do not, so moving either one needs a check against
    // the other.
    bypassButton->setMouseableArea(CRect(313, 11, 313 + 63, 11 + 25));
    bypassButton->setValue(verdan->getBypass() ? 1.0f : 0.0f);
    bypassButton->setAttachedProperty(verdan->getParameterProperty("kBypass"));
    // The button has just been set from the current bypass state, so a request left from an
    // earlier window is dropped instead of being shown by the next idle.
    bypassRequest.store(-1, std::memory_order_relaxed);
    frame->addView(bypassButton, CRect(313, 11, 313 + 63, 11 + 25));
    if (limiterControls)
    {
        limiterButton = new Pavo::Pavo_ActionButton(CRect(347, 0, 347 + 107, 49),
                                                    verdan->getCommonParameter(CVerdan_ArvoPlugin::kLimiterEnable),
                                                    gLimiterBtn, kButtonFrameHeight, true, 1.0f);
        frame->addView(limiterButton, CRect(378, 11, 378 + 44, 11 + 25));
    }
}

// With H at 400 the page spans 46 to 358 and the gear button 358 to 400, so the page does not
// cover the button that closes it.
void CFXEditorWrapper::addSystemPage(Pavo::CFrame* frame, double H)
{
    sysPage = new Pavo::CSysPage(CRect(0, 46, kWindowWidth, H - 88 + 46), frame,
                                 limiterControls ? verdan->getCommonParameter(CVerdan_ArvoPlugin::kLimiterRelease)
                                                 : nullptr,
                                 verdan->getFXName(), gUpdateButton, gSupportButton);
    sysPage->setBackground(gSysPage);
    sysPage->setUpdateSession(&updateSession);
    if (effectView)
    {
        for (int i = 0; i < effectView->getNumSyspageViews(); ++i)
            if (Pavo::CView* v = effectView->getSyspageView(i)) sysPage->addView(v);
    }
    sysPage->setVisible(false);
    frame->addView(sysPage);

    // The gear image holds two frames, one above the other, hence half its height.
    gearButton = new Pavo::Pavo_ActionButton(CRect(659, H - kBottomBar, 659 + 41, H), this, kTagSystemPage, gGearWheel,
                                             gGearWheel ? int(gGearWheel->getHeight() / 2) : 0, true, 1.0f);
    frame->addView(gearButton);
}

// The name property comes from the effect view and the preset store needs the effect itself;
// without the effect the name field stands alone, with no browser.
void CFXEditorWrapper::addPresetControls(Pavo::CFrame* frame)
{
    if (!effectView) return;
    Pavo::Pavo_TextEdit::CInfo name;
    name.rect = CRect(63, 13, 258, 34);
    name.valueProperty = effectView->getPresetNameProperty();
    name.typingAllowed = true;
    name.fontColor = kDisplayTextColor;
    name.backColor = Pavo::CColor(0, 0, 0, 255);
    name.font = Pavo::kNormalFont;
    name.fontSize = kPresetFontSize;
    name.horiAlign = Pavo::kCenterText;
    name.maxChars = kPresetNameMaxChars;
    name.editFontSize = kPresetFontSize;
    name.draggable = false;
    presetNameBox = static_cast<Pavo::Pavo_TextEdit*>(name.createObject());
    presetNameBox->setTxtFace(kBoldFace);
    frame->addView(presetNameBox);
    if (verdan && verdan->getEffect())
    {
        // Made before the browser, which is given a raw pointer to it; close resets the store only
        // after it has forgotten the browser.
        presetStore = std::make_unique<Pavo::CSingleFXPresetInterface>(verdan->getEffect(),
                                                                       effectView->getPresetNameProperty());
        // Over the name field, 40 pixels wider; its arrows sit at its right end.
        Pavo::CPresetBrowser::CInfo browser;
        browser.rect = CRect(name.rect.left, name.rect.top, name.rect.right + 40, name.rect.bottom);
        browser.frame = frame;
        browser.store = presetStore.get();
        browser.nameProperty = effectView->getPresetNameProperty();
        browser.leftArrow = gArrowLeft;
        browser.rightArrow = gArrowRight;
        browser.menuArrow = gArrowDwn;
        // The browser is 235 wide, from 63 to 298, so this offset is 197 and the arrows start at
        // 260, just right of the name field's edge at 258.
        browser.arrowOffsetX = browser.rect.getWidth() - 38;
        browser.arrowOffsetY = 4;
        browser.nameField = presetNameBox;
        presetBrowser = static_cast<Pavo::CPresetBrowser*>(browser.createObject());
        frame->addView(presetBrowser);
    }
}

void CFXEditorWrapper::close()
{
    if (!frame)
    {
        CPavoraEditor::close();
        return;
    }
    // The next window uses the same effect view, so it must not stay hidden when the window closes
    // with the system page up.
    if (effectView) effectView->setVisible(true);
    if (sysPage) sysPage->setVisible(false);
    pageShown.store(false, std::memory_order_relaxed);
    // Takes the views out of the frame without giving up their references: the list below forgets
    // its views one by one, and the effect view has to survive.
    frame->removeAll(false);
    CPavoraEditor::close();
    for (Pavo::CView** v : {reinterpret_cast<Pavo::CView**>(&sysPage), reinterpret_cast<Pavo::CView**>(&bypassButton),
                            reinterpret_cast<Pavo::CView**>(&limiterButton), reinterpret_cast<Pavo::CView**>(&inputKnob),
                            reinterpret_cast<Pavo::CView**>(&outputKnob), reinterpret_cast<Pavo::CView**>(&inputDisplay),
                            reinterpret_cast<Pavo::CView**>(&outputDisplay), reinterpret_cast<Pavo::CView**>(&gearButton),
                            reinterpret_cast<Pavo::CView**>(&inputMeter), reinterpret_cast<Pavo::CView**>(&outputMeter),
                            reinterpret_cast<Pavo::CView**>(&grMeter), reinterpret_cast<Pavo::CView**>(&presetNameBox),
                            reinterpret_cast<Pavo::CView**>(&presetBrowser)})
    {
        if (*v) (*v)->forget();
        *v = nullptr;
    }
    // The notice is not in the list above because it ends through its own release call.
    Ombrin::CUpdateNotification::releaseHandler(updateNotice);
    updateNotice = nullptr;
    presetStore.reset();
    if (readoutLabel)
    {
        // The label lives on, so it must not keep a pointer to the closed frame. The reference
        // dropped next is the one prepeareGUI took.
        readoutLabel->setFrame(nullptr);
        readoutLabel->forget();
    }
}

void CFXEditorWrapper::notifyProcessedSamples(int64_t frames, float sampleRate)
{
    if (!isOpen() || !verdan) return;
    processedSamples += int32_t(frames);
    // At 48000 Hz the limit is 25 * 48000 * 0.001 = 1200 samples, and the count must exceed it.
    // Blocks of 512 give 512, 1024 and 1536, so the third block feeds the meters. The count then
    // restarts at 0 and the surplus of 336 is not carried over.
    if (float(processedSamples) <= float(kMeterIntervalMs * sampleRate) * 0.001f) return;
    processedSamples = 0;
    // The audio thread only reads the shell's peak and gain hand-overs and publishes into the shell's
    // own atomics; the idle hands them to the meters, which it alone creates and deletes.
    // The limiter deliverable's window has no reduction display to feed.
    if (limiterControls)
    {
        float gain = 1.0f;
        verdan->getLimiterGR(gain);
        limiterGain.store(gain, std::memory_order_relaxed);
    }
    // The level peaks are left unread while the system page is up. The limiter gain above is still
    // published, because feedMeters passes it to the page as well.
    if (!pageShown.load(std::memory_order_relaxed))
    {
        float in[2] = {}, out[2] = {};
        verdan->getInputVUValues(in);
        verdan->getOutputVUValues(out);
        for (int i = 0; i < 2; ++i)
        {
            // Several feeds can fall between two idles. The peaks gather here until feedMeters
            // swaps them for 0, so a short one is not lost to a quieter feed after it.
            Pavo::storeExtreme(inputPeaks[i], in[i]);
            Pavo::storeExtreme(outputPeaks[i], out[i]);
        }
        // The release pairs with the acquire load in feedMeters: once the idle sees the new count,
        // it also sees the peaks written before it.
        levelFeeds.fetch_add(1, std::memory_order_release);
    }
    limiterFeeds.fetch_add(1, std::memory_order_release);
}

void CFXEditorWrapper::idle()
{
    // Runs before the base idle, so the areas the meters mark dirty are already listed when that
    // does its work.
    if (frame) feedMeters();
    CPavoraEditor::idle();
}

void CFXEditorWrapper::feedMeters()
{
    // Takes the request and clears it in one step, so one that arrives a moment later stays for
    // the next idle. A plain load followed by a store of -1 could wipe it out.
    const int bypass = bypassRequest.exchange(-1, std::memory_order_acquire);
    if (bypass >= 0 && bypassButton)
    {
        bypassButton->setValue(bypass ? 1.0f : 0.0f);
        bypassButton->setDirty(true);
    }
    const uint32_t limiterCount = limiterFeeds.load(std::memory_order_acquire);
    // Only the difference counts, not its size: several feeds between two idles lead to one
    // update, and a wrapped counter does no harm.
    if (limiterCount != limiterFeedsSeen)
    {
        limiterFeedsSeen = limiterCount;
        const float gain = limiterGain.load(std::memory_order_relaxed);
        if (limiterControls)
        {
            if (grMeter)
            {
                grMeter->setVUValue(&gain, 1);
                grMeter->setDirty(true);
            }
            if (sysPage && sysPage->isVisible()) sysPage->setLimiterGR(gain);
        }
    }
    const uint32_t levelCount = levelFeeds.load(std::memory_order_acquire);
    if (levelCount != levelFeedsSeen && inputMeter && outputMeter)
    {
        levelFeedsSeen = levelCount;
        float in[2], out[2];
        for (int i = 0; i < 2; ++i)
        {
            // Reading and resetting are one operation, so a peak stored between the two cannot be
            // erased unseen.
            in[i] = inputPeaks[i].exchange(0.0f, std::memory_order_relaxed);
            out[i] = outputPeaks[i].exchange(0.0f, std::memory_order_relaxed);
        }
        inputMeter->setVUValue(in, 2);
        outputMeter->setVUValue(out, 2);
        // Their areas join the frame's dirty list here, on the window's thread.
        inputMeter->setDirty(true);
        outputMeter->setDirty(true);
    }
}

// Nothing is stored without an open window, since addHeaderButtons reads the bypass state when one
// opens. Repeated calls before an idle overwrite each other, so only the latest state is shown.
void CFXEditorWrapper::setBypassState(bool bypassed)
{
    if (isOpen()) bypassRequest.store(bypassed ? 1 : 0, std::memory_order_release);
}

// The page and the effect view are always set to opposite visibility. The flag tells the audio
// thread to pause or resume the level peaks, and the whole frame is redrawn because the two views
// cover most of it.
void CFXEditorWrapper::showSystemPage(bool show)
{
    if (sysPage) sysPage->setVisible(show);
    if (effectView) effectView->setVisible(!show);
    pageShown.store(show, std::memory_order_relaxed);
    if (frame) frame->setDirty(true);
}

// The bypass button also names the shell as its listener, so the tag check is needed to let only
// the gear button switch pages. Its value is 1 when pressed in and 0 otherwise, hence the
// threshold halfway.
void CFXEditorWrapper::valueChanged(Pavo::CControl* control)
{
    if (!control || control->getTag() != kTagSystemPage) return;
    showSystemPage(control->getValue() > 0.5f);
}
