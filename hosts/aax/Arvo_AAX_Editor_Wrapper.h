// The AAX GUI object of one plug-in instance: opens the instance's editor in the host's view and sizes
// the host's view to it once per opening.
#pragma once

#include "platform/aax/AAX_CEffectGUI.h"

class Arvo_AAX_Wrapper;
namespace Arvo
{
class ArvoOS;
}
namespace Pavo
{
class CPavoraEditor;
}

// Thread contract: the host's main thread for every operation.
class Arvo_AAX_Editor_Wrapper final : public AAX_CEffectGUI
{
public:
    // The GUI creation procedure the descriptions register.
    static AAX_IEffectGUI* Create();

    AAX_Result Initialize(IACFUnknown* host) override;
    AAX_Result GetViewSize(AAX_Point* size) const override;
    AAX_Result Draw(AAX_Rect*) override { return AAX_SUCCESS; }
    // Also drives the editor's idle and window: the host's GUI timer is the only clock it gives.
    AAX_Result TimerWakeup() override;
    ~Arvo_AAX_Editor_Wrapper() override;

    // The effect-parameters object is going: the editor closes, and nothing here refers to its instance
    // any more.
    void ownerGone();
    bool resizeIsPending() const { return resizePending; }

protected:
    void CreateViewContents() override {}
    void CreateViewContainer() override;
    void DeleteViewContainer() override;
    void CreateEffectView(void* parentView);

private:
    Arvo_AAX_Editor_Wrapper() = default;
    void closeEditor();

    Arvo::ArvoOS* instance = nullptr;
    Pavo::CPavoraEditor* editor = nullptr;
    bool resizePending = true;
    Arvo_AAX_Wrapper* owner = nullptr;
};
