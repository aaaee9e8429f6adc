// Parameters by automation index, their texts, and the echo suppression between host writes and our
// reports to the host.
#include "hosts/vst2/ArvoVST.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterText.h"
#include "core/threads/ThreadRole.h"
#include "platform/vst2/TextSizes.h"

#include <cstring>

using namespace Vst2;

static_assert(Arvo::kParameterTextSize <= kTextScratchSize, "value texts fit the dispatcher's scratch");

Arvo::ParameterProperty* ArvoVST::property(int32 index) const
{
    return instance != nullptr ? instance->getParameterProperty_automateable(index) : nullptr;
}

void ArvoVST::setParameter(int32 index, float value)
{
    // The host echoing our own report from inside the automate call.
    if (reporting.heldHere()) return;
    Arvo::ParameterProperty* p = property(index);
    if (p == nullptr) return;
    Arvo::HostCommon::MarkScope mark(applying);
    // The event queue belongs to the audio thread; a write from any other thread is set at once.
    if (!isAudioThread() || !instance->addSyncParameterSetEvent(p, value, 0)) p->setValue_Normalized(value);
}

float ArvoVST::getParameter(int32 index)
{
    const Arvo::ParameterProperty* p = property(index);
    return p != nullptr ? static_cast<float>(p->getCurrentValue_normalized()) : 0.0f;
}

bool ArvoVST::canParameterBeAutomated(int32 index)
{
    const Arvo::ParameterProperty* p = property(index);
    return p != nullptr && p->isAutomateable();
}

void ArvoVST::getParameterName(int32 index, char* text)
{
    if (const Arvo::ParameterProperty* p = property(index))
        copyTextToHost(text, kTextScratchSize, p->getParamShortName());
}

void ArvoVST::getParameterLabel(int32 index, char* text)
{
    if (const Arvo::ParameterProperty* p = property(index))
        copyTextToHost(text, kTextScratchSize, p->getUnitName());
}

void ArvoVST::getParameterDisplay(int32 index, char* text)
{
    ZH_ASSERT_MAIN_THREAD();
    if (const Arvo::ParameterProperty* p = property(index)) Arvo::renderPropertyText(p, text, true, false, true);
}

bool ArvoVST::string2parameter(int32, char*)
{
    return false;
}

bool ArvoVST::getParameterProperties(int32 index, VstParameterProperties* out)
{
    ZH_ASSERT_MAIN_THREAD();
    const Arvo::ParameterProperty* p = property(index);
    if (p == nullptr) return false;
    std::memset(out, 0, sizeof(*out));
    out->displayIndex = static_cast<int16>(index);
    copyTextToHost(out->label, sizeof(out->label), p->getParamLongName());
    copyTextToHost(out->shortLabel, sizeof(out->shortLabel), p->getParamLongName());
    return true;
}

void ArvoVST::parameterChanged(Arvo::ParameterProperty* p)
{
    // A value the host itself set, directly or through the queue.
    if (applying.heldHere() && !reporting.heldHere()) return;
    if (p == nullptr || !p->isAutomateable() || p->getAutomationIndex() < 0 || !hasHost()) return;
    report(static_cast<int32>(p->getAutomationIndex()), static_cast<float>(p->getCurrentValue_normalized()));
}

void ArvoVST::report(int32 index, float value)
{
    Arvo::HostCommon::MarkScope mark(reporting);
    automate(index, value);
}
