#pragma once
// The parameter registry of one effect: owns its properties in registration order, numbers the
// automatable ones for the host, finds them by position, numeric id or text id, and saves and
// restores all values as the "ppCh" chunk.
// Threads: main thread only (construction, state save and restore, GUI look-ups), except
// deliverPendingChanges. Values it sets while processing runs reach the effect's listeners through the
// hand-over, at the start of the audio thread's next block.

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"

#include <cstdint>
#include <vector>

namespace Arvo
{

class CPropertyManager
{
public:
    // Renames a stored record's id to the id it is looked up under; an empty or null id skips it.
    class IIDConverter
    {
    public:
        virtual const char* convertID(const char* storedId) = 0;

    protected:
        ~IIDConverter() = default;
    };

    CPropertyManager();
    CPropertyManager(const CPropertyManager&) = delete;
    CPropertyManager& operator=(const CPropertyManager&) = delete;
    virtual ~CPropertyManager();

    // Returns the registered property with the row's id unchanged if there is one.
    ParameterProperty* CreateProperty(const ParameterPropertySetup* row);
    // Registers a copy of the given property, without looking for an existing id.
    ParameterProperty* CreateProperty(const ParameterProperty* model);

    ParameterProperty* getProperty(int position) const;
    ParameterProperty* getPropertyByID(int64_t numericId) const;
    // Compares on the 63 characters an id can hold.
    ParameterProperty* getProperty(const char* id) const;
    // The name is kept as spelled: hosts, stored files and callers know it so.
    ParameterProperty* getProperty_automateable(int automationIndex) const;
    int getPropertyCount() const { return static_cast<int>(properties_.size()); }
    // The name is kept as spelled: hosts, stored files and callers know it so.
    int getAutomateAblePropertyCount() const { return static_cast<int>(automatable_.size()); }

    // Sets out to the manager's buffer (valid until the next getChunk) and returns its length;
    // 0 with out unchanged when compression fails.
    long getChunk(char** out);
    // Restores values from the first chunk found in the data. Every size is checked and the chunk
    // fully read before anything is applied: on false no parameter has changed.
    bool setChunkWithConverter(const char* data, unsigned long length, IIDConverter* converter);
    bool setChunk(const char* data, unsigned long length, int slot, const std::vector<int64_t>& excludedIds,
                  IIDConverter* converter);

    // Mutes every property; endSetProgram unmutes them and tells each property's listeners once.
    void beginSetProgram();
    void endSetProgram();
    void setAllParamsToDefault();

    ParameterHandOver& handOver() { return handOver_; }
    // Audio thread at the top of a block, or any thread once processing is off: tells the effect's
    // listeners of the changes handed over. Never allocates or locks. false when nothing waited.
    bool deliverPendingChanges();

private:
    void registerProperty(ParameterProperty* property);

    char tag_[20];
    std::vector<ParameterProperty*> properties_;
    std::vector<ParameterProperty*> automatable_;
    std::vector<ParameterProperty*> owned_;
    std::vector<unsigned char> chunk_;
    std::vector<unsigned char> work_;
    bool compress_ = true;
    bool checkVersion_ = true;
    int64_t lowestVersion_ = 0;
    int64_t highestVersion_ = 0xFFFFFF;
    ParameterHandOver handOver_;
};

} // namespace Arvo
