/*
 * Builds the bundle's one plug-in description from its hooks and the constants below, and creates
 * the plug-in itself. The description travels in a growing array of pointers: the list owns a heap
 * copy of each record, while the texts inside remain shared pointers. freeAll leaves no array
 * behind and push_back allocates one on demand, so assignment can free first and then append.
 */
#include "core/plugin/PluginList.h"

#include "core/plugin/BundleHooks.h"
#include "core/plugin/VerdanPlugin.h"

const char* const gVersionString = "1.0.10";
const int64_t gVersionNumber = 65552;
const char* const gProductFamily = "Tollanset";
const char* const gVendor = "Tollan";

namespace Arvo
{

ArvoPluginList::ArvoPluginList() : records_(new ArvoFX_Description*[kGrowStep]()), capacity_(kGrowStep) {}

// Delegating to the default constructor gives the assignment initialised members to free.
ArvoPluginList::ArvoPluginList(const ArvoPluginList& other) : ArvoPluginList()
{
    *this = other;
}

ArvoPluginList::~ArvoPluginList()
{
    freeAll();
}

void ArvoPluginList::freeAll()
{
    for (int i = 0; i < count_; ++i)
        delete records_[i];
    delete[] records_;
    records_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

ArvoPluginList& ArvoPluginList::operator=(const ArvoPluginList& other)
{
    if (this == &other) return *this;
    freeAll();
    for (int i = 0; i < other.count_; ++i)
        push_back(*other.records_[i]);
    return *this;
}

void ArvoPluginList::push_back(const ArvoFX_Description& description)
{
    if (count_ >= capacity_)
    {
        // The sixth record takes the capacity from 5 to 10, and the first one after freeAll from 0
        // to 5. Only the pointers move, so references to records stay valid.
        const int grown = capacity_ + kGrowStep;
        ArvoFX_Description** records = new ArvoFX_Description*[grown]();
        for (int i = 0; i < count_; ++i)
            records[i] = records_[i];
        delete[] records_;
        records_ = records;
        capacity_ = grown;
    }
    records_[count_++] = new ArvoFX_Description(description);
}

} // namespace Arvo

void getArvoPluginList(Arvo::ArvoPluginList& out)
{
    Arvo::ArvoFX_Description d;
    d.pluginID = getPluginID();
    d.name = getPluginName();
    d.productFamily = gProductFamily;
    d.vendor = gVendor;
    d.numStereoInputs = 1;
    d.numStereoOutputs = 1;
    d.numPrograms = 1;
    d.versionString = gVersionString;
    d.kind = Arvo::kKindEffect;
    d.hasSidechain = getPluginHasSidechain();
    d.versionNumber = gVersionNumber;
    d.reserved = 0;
    // Drops whatever the caller's list held, so it ends up with exactly one record.
    out = Arvo::ArvoPluginList();
    out.push_back(d);
}

Arvo::ArvoPluginList getArvoPluginList()
{
    Arvo::ArvoPluginList list;
    getArvoPluginList(list);
    return list;
}

Arvo::ArvoOS* createArvoInstance(Arvo::ArvoCallback* callback, int64_t)
{
    return new CVerdan_ArvoPlugin(callback);
}
