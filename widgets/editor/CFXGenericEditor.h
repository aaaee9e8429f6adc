#pragma once
// The base of every effect's own editor view: a transparent container holding the effect, its name,
// the preset-name property and the effect's preset store; it shares the two knob filmstrips of the
// bundle and builds a knob with its value box in one call. The editor shell places it under the
// window's common controls, sized to the whole window, and asks it for extra system-page views.
// Thread contract: main thread (construction, the builders, the preset name and drawing).

#include "core/params/ParameterProperty.h"
#include "gui/view/CViewContainer.h"
#include "presets/SingleFXPresetInterface.h"

class CInsertFX;

namespace Pavo
{

class CBitmap;
class Pavo_AnimKnob;

class CFXGenericEditor : public CViewContainer
{
public:
    static constexpr int kNormalDialFrames = 65;
    static constexpr int kBigDialFrames = 128;
    static constexpr int kValueBoxWidth = 60;
    static constexpr int kValueBoxHeight = 14;
    static constexpr int kEffectNameSize = 64;

    explicit CFXGenericEditor(CInsertFX* effect);
    CFXGenericEditor(const CFXGenericEditor& other);
    ~CFXGenericEditor() override;

    void setViewSize(const CRect& rect, bool invalidate = true) override;
    void setFrame(CFrame* frame) override { CView::setFrame(frame); }
    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CFXGenericEditor(*this); }
    const char* getClassName() const override { return "CFXGenericEditor"; }

    // How many views the effect adds to the system page, and a fresh one for each index (or null).
    virtual int getNumSyspageViews() { return 0; }
    virtual CView* getSyspageView(int) { return nullptr; }

    // Select the bundle's embedded resource store for bitmaps loaded by name, and end the selection.
    static void openResources();
    static void closeResources();
    // Drops one reference of a process-wide bitmap; clears the pointer when that was the last one.
    static void releaseGlobalBitmap(CBitmap** bitmap);
    // One more reference on *global, or a new bitmap of the named entry when there is none yet.
    static void shareGlobalBitmap(CBitmap** global, const char* name);
    // One entry of an editor's table of process-wide bitmaps and the entry names they load.
    struct SharedBitmap
    {
        CBitmap** global;
        const char* name;
    };

    const char* getPresetName();
    // Cut to 127 characters; the preset-name property's listeners hear of it, the last one first.
    void setPresetName(const char* name);

    void createBIGDial(int x, int y, int labelX, int labelY, Arvo::ParameterProperty* property, bool snap);
    void createDial(int x, int y, int labelX, int labelY, Arvo::ParameterProperty* property, bool snap,
                    bool beatTime);

    CInsertFX* getEffect() const { return effect; }
    const char* getEffectName() const { return effectName; }
    Arvo::ParameterProperty* getPresetNameProperty() { return &presetNameProperty; }

protected:
    // The small knob of createDial alone, for editors whose value boxes are of their own kind.
    Pavo_AnimKnob* createDialKnob(int x, int y, Arvo::ParameterProperty* property, bool snap);

    CInsertFX* effect;
    char effectName[kEffectNameSize] = {};
    Arvo::ParameterProperty presetNameProperty;

public:
    // The shell hands it to the preset browser and gives it the browser and the name box.
    CSingleFXPresetInterface presetStore;
};

// The bundle-wide knob filmstrips every generic editor shares.
extern CBitmap* gNormalDial;
extern CBitmap* gBigDial;

} // namespace Pavo
