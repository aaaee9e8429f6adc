#pragma once
// The two entry points through which a host adapter learns what the bundle offers and makes an
// instance of it.

#include <cstdint>

namespace Arvo
{

class ArvoOS;
class ArvoCallback;

enum PluginKind
{
    kKindEffect = 1000,
    kKindMusicEffect = 1001,
    kKindInstrument = 1002
};

// One plug-in. The texts are constants of the bundle, never copied.
struct ArvoFX_Description
{
    int64_t pluginID = 0; // four-character code
    const char* name = "";
    const char* productFamily = "";
    const char* vendor = "";
    int numStereoInputs = 1;
    int numStereoOutputs = 1;
    int numPrograms = 1;
    const char* versionString = "";
    int64_t kind = kKindEffect;
    bool hasSidechain = false;
    int64_t versionNumber = 0;
    int reserved = 0; // MIDI channels in the adapters' view; always 0
};

class ArvoPluginList
{
public:
    static constexpr int kGrowStep = 5;

    ArvoPluginList();
    ArvoPluginList(const ArvoPluginList& other);
    ArvoPluginList& operator=(const ArvoPluginList& other);
    ~ArvoPluginList();

    void push_back(const ArvoFX_Description& description);
    // i must be below the count.
    ArvoFX_Description& operator[](int i) { return *records_[i]; }
    const ArvoFX_Description& operator[](int i) const { return *records_[i]; }
    int size() const { return count_; }
    int getCount() const { return count_; }
    int getCapacity() const { return capacity_; }

private:
    void freeAll();

    ArvoFX_Description** records_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

} // namespace Arvo

extern const char* const gVersionString; // "1.0.10"
extern const int64_t gVersionNumber;     // 65552 (0x10010)
extern const char* const gProductFamily; // "Tollanset"
extern const char* const gVendor;        // "Tollan"

// Main thread: the bundle's one description, from its hooks.
Arvo::ArvoPluginList getArvoPluginList();
void getArvoPluginList(Arvo::ArvoPluginList& out);
// Main thread: a new instance bound to the adapter's callback, which must outlive it. The caller owns
// it. The id is not read: every bundle makes its one plug-in.
Arvo::ArvoOS* createArvoInstance(Arvo::ArvoCallback* callback, int64_t pluginID);
