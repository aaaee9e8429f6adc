#pragma once
// The rate dial of a tempo-synced effect: one knob and its value box edit the free rate or, while the
// sync switch is on, the synced note value (stepped, with a longer drag), and a phase knob is enabled
// only while synced. A sync change on the editor's own thread re-binds at once. One from any other
// thread (host automation on the audio thread) only leaves a request, which the toolkit timer takes
// up on the main thread while the editor is in a window, and which opening the window takes up too:
// binding registers listeners, which only the main thread may do.
// Thread contract: main thread, except syncChanged (any thread; never allocates, locks or waits).

#include "gui/editor/TimerService.h"

#include <atomic>
#include <thread>

namespace Arvo
{
class ParameterProperty;
}

namespace Pavo
{

class CFXGenericEditor;
class CViewContainer;
class Pavo_AnimKnob;
class Pavo_TextEdit;

class CSyncedRateDial : public CTimerObject
{
public:
    // Pixels of drag for the whole range: free rate and synced note value.
    static constexpr float kFreeRange = 200.0f;
    static constexpr float kSyncedRange = 800.0f;
    // How often a request from another thread is looked for while the window is open.
    static constexpr int kPollMs = 25;
    // The synced note values.
    static constexpr int kSyncedSteps = 30;

    CSyncedRateDial(Arvo::ParameterProperty* sync, Arvo::ParameterProperty* freeRate,
                    Arvo::ParameterProperty* syncedRate);
    ~CSyncedRateDial() override;
    CSyncedRateDial(const CSyncedRateDial&) = delete;
    CSyncedRateDial& operator=(const CSyncedRateDial&) = delete;

    // The property the rate dial edits now, by the sync switch.
    Arvo::ParameterProperty* currentRate() const;
    bool synced() const;
    // The editor's dial as createDial builds it, handing back its knob and its value box (null when
    // nothing was built).
    static void createDial(CFXGenericEditor& editor, int x, int y, int labelX, int labelY,
                           Arvo::ParameterProperty* property, bool snap, Pavo_AnimKnob** knob, Pavo_TextEdit** text);
    // Builds the rate dial in the editor, bound by the switch as it stands; the knob has a step per
    // synced note value.
    void buildDial(CFXGenericEditor& editor, int x, int y, int labelX, int labelY);
    // The controls it steers; none of them is owned.
    void setControls(Pavo_AnimKnob* rateKnob, Pavo_TextEdit* rateText, Pavo_AnimKnob* phaseKnob);
    // An editor's copy steers the copies of the other's controls: the children at the same places.
    void copyControls(const CSyncedRateDial& other, const CViewContainer& from, const CViewContainer& to);
    // The child of to at the place child has in from (null when none).
    template <class T> static T* sameChild(const CViewContainer& from, const CViewContainer& to, T* child);
    Pavo_AnimKnob* getRateKnob() const { return rateKnob; }
    Pavo_TextEdit* getRateText() const { return rateText; }
    Pavo_AnimKnob* getPhaseKnob() const { return phaseKnob; }

    // The editor heard the sync property change.
    void syncChanged();
    // The editor entered or left a window.
    void attached();
    void removed();
    void onTimer(int elapsedMs) override;

    // Binds the controls to the switch's state now. After a switch on the editor's thread the rate's
    // listeners hear its value, so every view of it shows the text of its new meaning; binding on
    // construction, as the window opens or after a change from elsewhere tells nobody (a host would
    // take that for an edit of its own).
    void apply(bool notifyRate = false);

private:
    Arvo::ParameterProperty* syncProperty;
    Arvo::ParameterProperty* freeRate;
    Arvo::ParameterProperty* syncedRate;
    Pavo_AnimKnob* rateKnob = nullptr;
    Pavo_TextEdit* rateText = nullptr;
    Pavo_AnimKnob* phaseKnob = nullptr;
    const std::thread::id owner;
    std::atomic<bool> pending{false};
    bool polling = false;
};

} // namespace Pavo

#include "gui/view/CViewContainer.h"

template <class T>
T* Pavo::CSyncedRateDial::sameChild(const CViewContainer& from, const CViewContainer& to, T* child)
{
    for (long i = 0; child && i < from.getNbViews() && i < to.getNbViews(); ++i)
        if (from.getView(i) == child) return static_cast<T*>(to.getView(i));
    return nullptr;
}
