/*
 * Creates and looks up parameters and moves their values in and out of a chunk. New properties
 * pass through registerProperty, which ties them to the shared hand-over and gives them their
 * place in the lists. Restoring matches records by text id instead of position, so the order of
 * parameters may change between saving and loading. beginSetProgram and endSetProgram form a pair
 * around bulk changes.
 */
#include "core/params/PropertyManager.h"

#include "core/params/ParameterChunk.h"
#include "core/text/Format.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Arvo
{
namespace
{

// Ids that agree in their first 63 characters count as the same parameter, both when restoring and
// when CreateProperty looks for an existing one.
constexpr size_t kIdCompareLength = 63;

bool sameId(const ParameterProperty* p, const char* id)
{
    return std::strncmp(p->getID(), id, kIdCompareLength) == 0;
}

// Puts the slot number in place of the first non-zero number in the id, keeping the text after it.
void renumberId(const char* stored, int slot, char* out, size_t capacity)
{
    // Tries strtol at each position until it yields a non-zero number: "fx2_gain3" with slot 5
    // stops at the 2 and becomes "fx5_gain3". An id without such a number is copied as it is.
    for (const char* at = stored; *at; ++at)
    {
        char* end = nullptr;
        long n = std::strtol(at, &end, 10);
        if (n != 0 && end != at)
        {
            Core::formatText(out, capacity, "%.*s%i%s", static_cast<int>(at - stored), stored, slot, end);
            return;
        }
    }
    Core::copyText(out, capacity, stored);
}

} // namespace

CPropertyManager::CPropertyManager()
{
    std::memset(tag_, 0, sizeof tag_);
    std::memcpy(tag_, "ppCh", 4);
}

CPropertyManager::~CPropertyManager()
{
    // The other two lists hold the same pointers, so deleting through owned_ alone frees each
    // property once.
    for (ParameterProperty* p : owned_)
        delete p;
}

void CPropertyManager::registerProperty(ParameterProperty* property)
{
    property->handOver_ = &handOver_;
    owned_.push_back(property);
    properties_.push_back(property);
    if (property->isAutomateable())
    {
        // The index is the list size before the push: an automatable, a fixed and another
        // automatable property get 0, -1 and 1.
        property->automationIndex_ = static_cast<int64_t>(automatable_.size());
        automatable_.push_back(property);
    }
    else
    {
        property->automationIndex_ = -1;
    }
}

ParameterProperty* CPropertyManager::CreateProperty(const ParameterPropertySetup* row)
{
    if (!row) return nullptr;
    if (ParameterProperty* existing = getProperty(row->id ? row->id : "")) return existing;
    auto* property = new ParameterProperty();
    // setup has to come before registration, because registerProperty reads isAutomateable to
    // decide on the automation index.
    property->setup(row);
    registerProperty(property);
    return property;
}

ParameterProperty* CPropertyManager::CreateProperty(const ParameterProperty* model)
{
    if (!model) return nullptr;
    auto* property = new ParameterProperty();
    *property = *model;
    // Sets the hand-over and automation index anew, whatever the assignment brought over from the
    // model.
    registerProperty(property);
    return property;
}

ParameterProperty* CPropertyManager::getProperty(int position) const
{
    if (position < 0 || position >= getPropertyCount()) return nullptr;
    return properties_[static_cast<size_t>(position)];
}

ParameterProperty* CPropertyManager::getPropertyByID(int64_t numericId) const
{
    for (ParameterProperty* p : properties_)
        if (p->getNumericID() == numericId) return p;
    return nullptr;
}

ParameterProperty* CPropertyManager::getProperty(const char* id) const
{
    if (!id) return nullptr;
    // Copies of a model can share an id; the search runs in registration order, so the first one
    // registered is found.
    for (ParameterProperty* p : properties_)
        if (sameId(p, id)) return p;
    return nullptr;
}

ParameterProperty* CPropertyManager::getProperty_automateable(int automationIndex) const
{
    if (automationIndex < 0 || automationIndex >= getAutomateAblePropertyCount()) return nullptr;
    return automatable_[static_cast<size_t>(automationIndex)];
}

long CPropertyManager::getChunk(char** out)
{
    const size_t count = properties_.size();
    work_.assign(count * kChunkRecordSize, 0);
    for (size_t i = 0; i < count; ++i)
    {
        const ParameterProperty* p = properties_[i];
        encodeParameterRecord(work_.data() + i * kChunkRecordSize, p->getID(), p->getCurrentValue(),
                              p->getMin(), p->getMax());
    }
    // The chunk is built in a local vector and swapped in only on success, so a failed call leaves
    // the buffer of the previous getChunk valid.
    std::vector<unsigned char> chunk;
    const size_t length =
        writeParameterChunk(tag_, work_.data(), static_cast<uint32_t>(count), compress_, chunk);
    if (length == 0) return 0;
    chunk_.swap(chunk);
    if (out) *out = reinterpret_cast<char*>(chunk_.data());
    return static_cast<long>(length);
}

bool CPropertyManager::setChunkWithConverter(const char* data, unsigned long length, IIDConverter* converter)
{
    return setChunk(data, length, -1, {}, converter);
}

bool CPropertyManager::setChunk(const char* data, unsigned long length, int slot,
                                const std::vector<int64_t>& excludedIds, IIDConverter* converter)
{
    ParameterChunkLimits limits;
    limits.checkVersion = checkVersion_;
    limits.lowestVersion = lowestVersion_;
    limits.highestVersion = highestVersion_;
    std::vector<ParameterChunkRecord> records;
    if (!parseParameterChunk(reinterpret_cast<const unsigned char*>(data), length, tag_, limits, records))
        return false;

    char renumbered[128];
    for (const ParameterChunkRecord& r : records)
    {
        const char* id = r.id;
        // A converter takes precedence over the slot; with neither, the stored id is used
        // unchanged.
        if (converter)
        {
            id = converter->convertID(r.id);
        }
        else if (slot >= 0)
        {
            renumberId(r.id, slot, renumbered, sizeof renumbered);
            id = renumbered;
        }
        if (!id || !*id) continue;
        ParameterProperty* p = getProperty(id);
        // Records without a matching property are passed over, and properties without a record
        // keep their values, so true means the chunk was readable, not that something was set.
        if (!p) continue;
        if (std::find(excludedIds.begin(), excludedIds.end(), p->getNumericID()) != excludedIds.end())
            continue;
        p->setValue(r.value);
    }
    return true;
}

void CPropertyManager::beginSetProgram()
{
    handOver_.beginBatch();
    for (ParameterProperty* p : properties_)
        p->setNotifySwitch(false);
}

void CPropertyManager::endSetProgram()
{
    // The properties are unmuted and announced one by one, so while one's listeners run, those
    // later in the list are still muted. The batch closes last and thus covers these
    // notifications.
    for (ParameterProperty* p : properties_)
    {
        p->setNotifySwitch(true);
        p->notifyListeners();
    }
    handOver_.endBatch();
}

bool CPropertyManager::deliverPendingChanges()
{
    if (!handOver_.takePending()) return false;
    // The hand-over reports only that something waits, so each property is asked in turn.
    for (ParameterProperty* p : properties_)
        p->deliverPending();
    return true;
}

void CPropertyManager::setAllParamsToDefault()
{
    // Opens no batch and mutes nothing itself; a caller who wants the changes grouped must bracket
    // it.
    for (ParameterProperty* p : properties_)
        p->setValueToDefault();
}

} // namespace Arvo
