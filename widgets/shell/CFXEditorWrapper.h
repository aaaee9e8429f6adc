#pragma once
// The host-facing editor of one plug-in instance: the window's background, the effect's own editor
// view under everything, and around it the common controls: level meters, the limiter's
// gain-reduction meter, input and output gain knobs with their values, bypass and limiter buttons,
// the readout line, the preset name place, and the hidden system page with its gear button.
// Thread contract: main thread, except notifyProcessedSamples (audio thread: counts samples and
// publishes meter values through the meters' atomics, never a lock) and setBypassState (the thread
// that changed the bypass; it only stores a request the next idle shows).

#include "gui/control/CControl.h"
#include "gui/editor/CPavoraEditor.h"
#include "update/OmbrinSession.h"

#include <atomic>
#include <memory>

class CVerdan_ArvoPlugin;
class IPresetBrowserInterface;

namespace Ombrin
{
class CUpdateNotification;
}

namespace Pavo
{
class CBitmap;
class CFXGenericEditor;
class CLEDVUMeter;
class CLimiterGainReductionVU;
class CTextLabel;
class CPresetBrowser;
class Pavo_TextEdit;
class CSysPage;
class Pavo_ActionButton;
class Pavo_AnimKnob;
class Pavo_ParamDisplay;
} // namespace Pavo

class CFXEditorWrapper : public Pavo::CPavoraEditor, public Pavo::CControlListener
{
public:
    static constexpr long kTagSystemPage = 0x53595350; // 'SYSP'
    static constexpr long kTagBypass = 0x42595053;     // 'BYPS'
    static constexpr double kWindowWidth = 700;
    // Meters are fed every 25 ms of audio.
    static constexpr float kMeterIntervalMs = 25.0f;
    // What the update notice asks: whether to download the installer.
    static constexpr int kUpdateMode = 1;

    explicit CFXEditorWrapper(CVerdan_ArvoPlugin* plugin);
    ~CFXEditorWrapper() override;

    void close() override;
    // Hands what the audio thread published to the meters, then idles as every editor does.
    void idle() override;
    void onIdle() override {}
    void notifyProcessedSamples(int64_t frames, float sampleRate) override;
    void prepeareGUI(Pavo::CFrame* frame) override;
    Pavo::CFrame* getNewCreateFrame(const Pavo::CRect& rect, void* parentView, Pavo::CPavoraEditor* editor) override;

    virtual void setBypassState(bool bypassed);
    virtual void updateData() {}
    void valueChanged(Pavo::CControl* control) override;

    // Introspection for the tests and the adapters.
    Pavo::CFXGenericEditor* getEffectView() const { return effectView; }
    Pavo::CSysPage* getSysPage() const { return sysPage; }
    Pavo::CLEDVUMeter* getInputMeter() const { return inputMeter; }
    Pavo::CLEDVUMeter* getOutputMeter() const { return outputMeter; }
    Pavo::CLimiterGainReductionVU* getGainReductionMeter() const { return grMeter; }
    Pavo::Pavo_ActionButton* getBypassButton() const { return bypassButton; }
    Pavo::Pavo_ActionButton* getLimiterButton() const { return limiterButton; }
    Pavo::Pavo_ActionButton* getGearButton() const { return gearButton; }
    Pavo::Pavo_AnimKnob* getInputKnob() const { return inputKnob; }
    Pavo::Pavo_AnimKnob* getOutputKnob() const { return outputKnob; }
    Pavo::CTextLabel* getReadoutLabel() const { return readoutLabel; }
    Pavo::Pavo_TextEdit* getPresetNameBox() const { return presetNameBox; }
    Pavo::CPresetBrowser* getPresetBrowser() const { return presetBrowser; }
    IPresetBrowserInterface* getPresetStore() const { return presetStore.get(); }
    // The limiter deliverable's window has no limiter button and no gain-reduction meter.
    bool hasLimiterControls() const { return limiterControls; }
    // How often the audio thread fed the level meters.
    uint32_t getLevelFeedCount() const { return levelFeeds.load(std::memory_order_acquire); }
    Ombrin::COmbrinSession& getUpdateSession() { return updateSession; }
    // The update notice's driver view while the window is open.
    Ombrin::CUpdateNotification* getUpdateNotification() const { return updateNotice; }

private:
    // The window's parts, added in drawing order: the level meters (and the gain-reduction meter), the
    // gain knobs with their readouts, bypass and limiter buttons, the system page with its gear button,
    // the preset name and browser.
    void addMeters(Pavo::CFrame* frame);
    void addGainControls(Pavo::CFrame* frame);
    void addHeaderButtons(Pavo::CFrame* frame);
    void addSystemPage(Pavo::CFrame* frame, double windowHeight);
    void addPresetControls(Pavo::CFrame* frame);
    void showSystemPage(bool show);
    void feedMeters();

    CVerdan_ArvoPlugin* verdan;
    // Lives as long as the shell; the notice's four views are made anew on every open and released
    // by close, so the session never talks to the views of a closed window.
    Ombrin::COmbrinSession updateSession{kUpdateMode};
    Ombrin::CUpdateNotification* updateNotice = nullptr;
    Pavo::CFXGenericEditor* effectView = nullptr;
    // The plain-knob editor the shell made for an effect without one of its own; the shell holds
    // its one reference and drops it before the effect goes.
    Pavo::CFXGenericEditor* plainEditor = nullptr;
    Pavo::CTextLabel* readoutLabel = nullptr;
    Pavo::Pavo_TextEdit* presetNameBox = nullptr;
    Pavo::CPresetBrowser* presetBrowser = nullptr;
    // Made with each window, so it lists the content folder as it is then.
    std::unique_ptr<IPresetBrowserInterface> presetStore;
    Pavo::Pavo_ActionButton* bypassButton = nullptr;
    Pavo::Pavo_ActionButton* limiterButton = nullptr;
    Pavo::Pavo_ActionButton* gearButton = nullptr;
    Pavo::CLEDVUMeter* inputMeter = nullptr;
    Pavo::CLEDVUMeter* outputMeter = nullptr;
    Pavo::CLimiterGainReductionVU* grMeter = nullptr;
    Pavo::CSysPage* sysPage = nullptr;
    Pavo::Pavo_AnimKnob* inputKnob = nullptr;
    Pavo::Pavo_AnimKnob* outputKnob = nullptr;
    Pavo::Pavo_ParamDisplay* inputDisplay = nullptr;
    Pavo::Pavo_ParamDisplay* outputDisplay = nullptr;
    Pavo::CRect effectRect;
    bool limiterControls = true;
    // Audio thread only.
    int32_t processedSamples = 0;
    // Hand-overs from the audio thread to the idle: the loudest peaks since the idle last took them,
    // the last limiter gain, and counts of the feeds. The page flag goes the other way.
    std::atomic<float> inputPeaks[2] = {0.0f, 0.0f};
    std::atomic<float> outputPeaks[2] = {0.0f, 0.0f};
    std::atomic<float> limiterGain{1.0f};
    std::atomic<uint32_t> levelFeeds{0};
    std::atomic<uint32_t> limiterFeeds{0};
    uint32_t levelFeedsSeen = 0;
    uint32_t limiterFeedsSeen = 0;
    std::atomic<bool> pageShown{false};
    // A bypass change from any thread, shown by the next idle (-1: none).
    std::atomic<int> bypassRequest{-1};
};
