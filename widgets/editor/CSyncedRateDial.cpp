/*
 * Steers a knob, its value box and a phase knob according to a sync switch. All paths end in
 * apply, which binds the controls to the free or the synced rate. A change on the constructing
 * thread gets there directly; one from another thread sets an atomic flag that the timer, or the
 * next opening, turns into the same call.
 */
#include "widgets/editor/CSyncedRateDial.h"

#include "core/params/ParameterProperty.h"
#include "gui/text/Pavo_TextEdit.h"
#include "widgets/editor/CFXGenericEditor.h"
#include "widgets/knobs/Pavo_AnimKnob.h"

namespace Pavo
{

// The constructing thread is remembered as the owner, so the object must be built on the main
// thread for syncChanged to choose correctly.
CSyncedRateDial::CSyncedRateDial(Arvo::ParameterProperty* sync, Arvo::ParameterProperty* free,
                                 Arvo::ParameterProperty* synced)
    : syncProperty(sync), freeRate(free), syncedRate(synced), owner(std::this_thread::get_id())
{
}

CSyncedRateDial::~CSyncedRateDial()
{
    removed();
}

bool CSyncedRateDial::synced() const
{
    return syncProperty && syncProperty->getCurrentValue() > 0.5f;
}

Arvo::ParameterProperty* CSyncedRateDial::currentRate() const
{
    return synced() ? syncedRate : freeRate;
}

void CSyncedRateDial::createDial(CFXGenericEditor& editor, int x, int y, int lx, int ly,
                                 Arvo::ParameterProperty* property, bool snap, Pavo_AnimKnob** knob,
                                 Pavo_TextEdit** text)
{
    if (knob) *knob = nullptr;
    if (text) *text = nullptr;
    const long before = editor.getNbViews();
    editor.createDial(x, y, lx, ly, property, snap, false);
    // A dial is its knob and then its value box.
    if (editor.getNbViews() != before + 2) return;
    if (knob) *knob = dynamic_cast<Pavo_AnimKnob*>(editor.getView(before));
    if (text) *text = dynamic_cast<Pavo_TextEdit*>(editor.getView(before + 1));
}

void CSyncedRateDial::buildDial(CFXGenericEditor& editor, int x, int y, int lx, int ly)
{
    createDial(editor, x, y, lx, ly, currentRate(), false, &rateKnob, &rateText);
    if (rateKnob) rateKnob->setNumSteps(kSyncedSteps);
}

void CSyncedRateDial::setControls(Pavo_AnimKnob* knob, Pavo_TextEdit* text, Pavo_AnimKnob* phase)
{
    rateKnob = knob;
    rateText = text;
    phaseKnob = phase;
}

void CSyncedRateDial::copyControls(const CSyncedRateDial& o, const CViewContainer& from, const CViewContainer& to)
{
    setControls(sameChild(from, to, o.rateKnob), sameChild(from, to, o.rateText), sameChild(from, to, o.phaseKnob));
}

void CSyncedRateDial::syncChanged()
{
    // Several requests between two ticks collapse into one flag, and apply reads the switch
    // afresh, so the latest state is what gets bound.
    if (std::this_thread::get_id() == owner) apply(true);
    else pending.store(true, std::memory_order_release);
}

void CSyncedRateDial::attached()
{
    // What changed while the window was closed shows as it opens.
    pending.store(false, std::memory_order_relaxed);
    // The flag is cleared before binding, so a request that arrives meanwhile survives until the
    // next tick.
    apply();
    if (polling) return;
    polling = true;
    RegisterTimerObject(this, kPollMs, false);
}

void CSyncedRateDial::removed()
{
    if (!polling) return;
    polling = false;
    RemoveTimerObject(this);
}

void CSyncedRateDial::onTimer(int)
{
    // The change came from elsewhere (host automation): re-binding shows the new texts, and telling the
    // rate's listeners from here would look to a host like an edit of its own.
    if (pending.exchange(false, std::memory_order_acquire)) apply();
}

void CSyncedRateDial::apply(bool notifyRate)
{
    // The switch is read once, so a change from another thread midway cannot mix the settings of
    // both modes.
    const bool on = synced();
    Arvo::ParameterProperty* rate = on ? syncedRate : freeRate;
    if (rateKnob)
    {
        // Stepping must be set before the property is attached, because the knob's binding uses it
        // to convert the property's value into a position.
        rateKnob->setUseSteps(on);
        rateKnob->setRange(on ? kSyncedRange : kFreeRange);
        if (rate && rateKnob->getAttachedProperty() != rate) rateKnob->setAttachedProperty(rate);
    }
    if (rateText && rate && rateText->getAttachedProperty() != rate) rateText->setAttachedProperty(rate);
    // Closed, no view of the rate needs telling.
    const bool shown = rateKnob || rateText;
    if (notifyRate && shown && rate && rate->getNotifySwitch()) rate->notifyListeners();
    if (rateKnob) rateKnob->setDirty(true);
    if (phaseKnob) phaseKnob->setEnabled(on);
}

} // namespace Pavo
