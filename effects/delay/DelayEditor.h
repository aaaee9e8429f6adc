#pragma once
// Echora's own editor view: the twelve parameters as knobs, option menus, a two-handle filter slider,
// a momentary switch and a value box for the free time, whose right click offers the note values of
// the host's tempo. While the type is "Pattern" the pattern menu stands where the note menu was;
// both drive the synced time. The views exist only while the editor is in a window: closed, nothing
// of it listens to the parameters, so changes on other threads (state loads, the audio thread's
// filter interlock) never reach a view.
// Thread contract: main thread, except parameterChanged (any thread that changed the type), which
// only records which menu is wanted; the swap itself happens on the main thread's next draw or mouse
// event.

#include "core/params/ParameterChangeListener.h"
#include "widgets/editor/CFXGenericEditor.h"

#include <atomic>

class CFXDelay;

namespace Pavo
{

class COptionMenu;
class CDualSlider;
class Pavo_ActionButton;
class Pavo_BeatTimeEdit;

class CFXDelayEditor : public CFXGenericEditor, public Arvo::ParameterChangeListener
{
public:
    static constexpr int kTypeEntries = 8;
    static constexpr int kTimeEntries = 18;
    static constexpr int kPatternEntries = 12;
    // The type whose time menu is the pattern menu.
    static constexpr int kPatternType = 7;

    explicit CFXDelayEditor(CFXDelay* effect);
    CFXDelayEditor(const CFXDelayEditor& other);
    ~CFXDelayEditor() override;

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void setVisible(bool flag) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    long onMouseDown(const CPoint& where, long buttons) override;
    bool isDirty() const override;
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXDelayEditor(*this); }
    const char* getClassName() const override { return "CFXDelayEditor"; }

    void parameterChanged(Arvo::ParameterProperty* property) override;

    // The views while in a window, for the tests.
    COptionMenu* getTypeMenu() const { return typeMenu; }
    COptionMenu* getTimeMenu() const { return timeMenu; }
    COptionMenu* getPatternMenu() const { return patternMenu; }
    CDualSlider* getFilterSlider() const { return filterSlider; }
    Pavo_ActionButton* getResetButton() const { return resetButton; }
    Pavo_BeatTimeEdit* getFreeTimeBox() const { return freeTimeBox; }

    static const char* const kTypeTexts[kTypeEntries];
    static const char* const kTimeTexts[kTimeEntries];

private:
    void build();
    // Drops the views and stops listening (main thread).
    void unbuild();
    // Shows the pattern menu or the note menu as the last type change asked (main thread).
    void applyTimeMenu();

    CFXDelay* delay;
    Arvo::ParameterProperty* typeProperty = nullptr;
    COptionMenu* typeMenu = nullptr;
    COptionMenu* timeMenu = nullptr;
    COptionMenu* patternMenu = nullptr;
    CDualSlider* filterSlider = nullptr;
    Pavo_ActionButton* resetButton = nullptr;
    Pavo_BeatTimeEdit* freeTimeBox = nullptr;
    // Written by whichever thread changed the type, read by the main thread.
    std::atomic<bool> patternWanted{false};
    bool patternShown = false;
    bool built = false;
};

} // namespace Pavo
