/*
 * Gives effects their shared state handling: saving and restoring parameters, and carrying changes
 * safely to the audio thread. A restore checks the chunk, sets defaults, applies the records
 * through an id converter and asks for a reset, all inside one hand-over batch. While processing
 * runs, takeOverChanges() delivers that batch at the start of a block, values first and reset
 * second; otherwise the reset runs at once. Parameter ids carry the slot and index, so
 * attachParameterToSlot() writes them and the converter rewrites stored ones to match.
 */
#include "core/plugin/InsertFX.h"

#include "core/params/ParameterChunk.h"
#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "widgets/editor/CFXGenericEditor.h"
#include "core/text/Format.h"
#include "presets/ContentLocation.h"
#include "presets/PresetFile.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Fills the "%i" fields of a table text with the given numbers in turn. The table texts are our own,
// but they never reach printf: any other '%' sequence stays as it is, "%%" reads as one '%'.
void fillNumberFields(char* out, size_t capacity, const char* format, const int* numbers, int count)
{
    std::string text;
    int next = 0;
    for (const char* p = format; *p; ++p)
    {
        // With the numbers 3 and 1, "A%iB%i" becomes "A3B1"; a field beyond the count reads as 0.
        if (p[0] == '%' && (p[1] == 'i' || p[1] == 'd'))
        {
            text += std::to_string(next < count ? numbers[next] : 0);
            ++next;
            ++p;
        }
        else if (p[0] == '%' && p[1] == '%')
        {
            text += '%';
            ++p;
        }
        else
        {
            text += *p;
        }
    }
    Core::copyText(out, capacity, text.c_str());
}

} // namespace

void CInsertFX::process(float**, float**, Arvo::CHostTimeInfo&, long) {}

void CInsertFX::process(float**, float**, float**, Arvo::CHostTimeInfo&, long) {}

void CInsertFX::getDataChunk(char** out, long& size)
{
    char* chunk = nullptr;
    size = properties_.getChunk(&chunk);
    if (out) *out = size > 0 ? chunk : nullptr;
}

bool CInsertFX::setDataChunk(char* data, long size)
{
    // The converter copies slot, index and the preset flag, and serves this one restore only.
    CInserFXPPIDConverter converter(index_, slot_, presetLoad_);
    return restoreDataChunk(data, size, converter);
}

bool CInsertFX::restoreDataChunk(char* data, long size, Arvo::CPropertyManager::IIDConverter& converter)
{
    // A damaged chunk must not cost the user the current settings: check it before the defaults.
    std::vector<Arvo::ParameterChunkRecord> records;
    if (!data || size <= 0 ||
        !Arvo::parseParameterChunk(reinterpret_cast<const unsigned char*>(data), static_cast<size_t>(size),
                                   "ppCh", Arvo::ParameterChunkLimits{}, records))
        return false;
    // The reset joins the values in the same block.
    properties_.handOver().beginBatch();
    properties_.beginSetProgram();
    if (!presetLoad_)
    {
        properties_.setAllParamsToDefault();
    }
    else
    {
        for (int i = 0; i < properties_.getPropertyCount(); ++i)
        {
            Arvo::ParameterProperty* p = properties_.getProperty(i);
            // A preset load leaves parameters whose id starts with '_' at their current values.
            // convertID() blanks the same ids in the stored data, so the two tests must stay in
            // step.
            if (p && p->getID()[0] != '_') p->setValueToDefault();
        }
    }
    // Reads the data afresh; the records parsed above serve only as the check.
    properties_.setChunkWithConverter(data, static_cast<unsigned long>(size), &converter);
    properties_.endSetProgram();
    // The preset mark and the reset request are both raised before endBatch(), because
    // takeOverChanges() applies nothing while the batch is open. Raised later, they could miss the
    // block that takes the values.
    if (presetLoad_ && mustHandOver()) presetPending_.store(true);
    resetWhenSafe();
    properties_.handOver().endBatch();
    return true;
}

void CInsertFX::setProcessing(bool on)
{
    properties_.handOver().setProcessing(on);
    // Runs after the hand-over has been switched off, so changes still waiting from the last block
    // are applied on this thread.
    if (!on) applyHandedOver();
}

void CInsertFX::takeOverChanges()
{
    Arvo::ParameterHandOver& handOver = properties_.handOver();
    handOver.enterAudioThread();
    // A reset waits with the values of its batch: both are taken in the same block.
    if (!handOver.inBatch()) applyHandedOver();
}

void CInsertFX::applyHandedOver()
{
    // The exchange consumes the mark, so one preset load flags one delivery. Listeners called
    // during the delivery see isPresetLoading() as true, even if the main thread has already ended
    // its load.
    deliveringPreset_ = presetPending_.exchange(false);
    properties_.deliverPendingChanges();
    deliveringPreset_ = false;
    // Last, so that reset() works from the new parameter values.
    applyRequestedReset();
}

void CInsertFX::applyRequestedReset()
{
    // Requests are counted, not queued: if the counter went from 3 to 5 since the last look, one
    // reset answers both. The acquire pairs with the release in resetWhenSafe(), making what was
    // written before the request visible here.
    const uint32_t requested = resetRequests_.load(std::memory_order_acquire);
    if (requested == resetsDone_) return;
    resetsDone_ = requested;
    reset();
}

void CInsertFX::resetWhenSafe()
{
    if (mustHandOver())
        resetRequests_.fetch_add(1, std::memory_order_release);
    else
        reset();
}

void CInsertFX::setBypass(bool bypass)
{
    bypass_ = bypass;
    // Only switching on resets, so no old signal state is left when the effect comes back.
    if (bypass) reset();
}

Arvo::ParameterProperty* CInsertFX::getParameterProperty(int position)
{
    return properties_.getProperty(position);
}

void CInsertFX::loadDefaultSettings()
{
    const std::string root = getContentLocationRoot(getEffectName());
    // Without a content root the path would name a file at the top of the file system.
    Pavo::CSinglePresetFile file;
    // A missing root, or a preset that fails to load, falls back to the parameter defaults.
    if (root.empty() || !file.loadFromFile(this, (root + "/" + getDefaultPresetName() + ".fxPreset").c_str()))
    {
        properties_.beginSetProgram();
        properties_.setAllParamsToDefault();
        properties_.endSetProgram();
    }
}

void CInsertFX::attachParameterToSlot(int slot, int index)
{
    slot_ = slot;
    index_ = index;
    if (getParameterCount() < 1) return;
    for (int i = 0; i < getParameterCount(); ++i)
    {
        Arvo::ParameterProperty* p = getParameterProperty(i);
        if (!p) continue;
        // A parameter without a table row keeps its id and name but may still notify its listeners
        // below.
        const Arvo::ParameterPropertySetup* row = getPPSetup(static_cast<int>(p->getNumericID()));
        if (row)
        {
            char text[128];
            // Ids show the slot counted from 1 and the index as it is; long names take the index
            // alone.
            const int idNumbers[] = {slot + 1, index};
            fillNumberFields(text, 64, row->id ? row->id : "", idNumbers, 2);
            p->setID(text);
            const int nameNumbers[] = {index};
            fillNumberFields(text, sizeof text, row->longName ? row->longName : "", nameNumbers, 1);
            p->setParamLongName(text);
        }
        if (p->getNotifySwitch()) p->notifyListeners();
    }
}

Pavo::CFXGenericEditor* CInsertFX::getEditorView()
{
    Pavo::CFXGenericEditor* own = getEditor();
    return own ? own : plainEditor_;
}

const char* CInsertFX::getPresetName()
{
    Pavo::CFXGenericEditor* editor = getEditorView();
    return editor ? editor->getPresetName() : "";
}

void CInsertFX::setPresetName(const char* name)
{
    if (Pavo::CFXGenericEditor* editor = getEditorView()) editor->setPresetName(name ? name : "");
}

// Blank text comes back for a null id, for '_' ids during a preset load, and for '#' ids without a
// second "FX". Ids that don't start with '#' return as the caller's own pointer. The rest is built
// in converted_, which the next call overwrites.
const char* CInsertFX::CInserFXPPIDConverter::convertID(const char* storedId)
{
    converted_[0] = 0;
    if (!storedId) return converted_;
    if (presetLoad_ && storedId[0] == '_') return converted_;
    if (storedId[0] != '#') return storedId;

    char concrete[128];
    // An id stored with its number fields unfilled gets zeros first, so that the parsing below
    // finds digits in it.
    if (std::strncmp(storedId, "#FX#kPad%i", 10) == 0)
    {
        const int zeros[] = {0, 0, 0, 0};
        fillNumberFields(concrete, sizeof concrete, storedId, zeros, 4);
    }
    else
    {
        Core::copyText(concrete, sizeof concrete, storedId);
    }

    const size_t length = std::strlen(concrete);
    // The search starts past the leading "#FX" to find the one before the index.
    const char* fx = length > 3 ? std::strstr(concrete + 3, "FX") : nullptr;
    if (!fx) return converted_;
    const char* rest = fx + 2;
    // One digit for a number below 10, two otherwise; only digits that are there are skipped.
    const long number = std::strtol(rest, nullptr, 10);
    const int digits = number < 10 ? 1 : 2;
    for (int d = 0; d < digits && std::isdigit(static_cast<unsigned char>(*rest)); ++d)
        ++rest;
    // With slot_ 1 and index_ 4, "#FX#kPad1FX0Gain" leaves "Gain" as the rest and becomes
    // "#FX#kPad2FX4Gain".
    Core::formatText(converted_, sizeof converted_, "#FX#kPad%dFX%d%s", slot_ + 1, index_, rest);
    return converted_;
}
