#pragma once
// A container of named data items that serialises to one "ID_STORED_SETTING" blob of "CSET" items,
// the item block compressed by zlib. A name may occur more than once; lookups take the last item.
// No lock: used on the host's main thread during state save and restore.
// The saved state's layers around and inside it, with their offsets: VerdanPlugin.cpp, getDataChunk.

#include <cstdint>
#include <memory>
#include <vector>

extern const char* const gStoredSettingsChunkIdentifier;

class CSettingStore
{
public:
    static constexpr int kHeaderSize = 52;
    static constexpr int kItemHeaderSize = 84;
    static constexpr int kNameFieldSize = 64;

    CSettingStore() = default;
    virtual ~CSettingStore() = default;
    CSettingStore(const CSettingStore&) = delete;
    CSettingStore& operator=(const CSettingStore&) = delete;

    // The name is cut to 63 characters; false only when memory runs out.
    bool addData(const char* name, const void* data, long size);
    bool addString(const char* name, const char* text);
    // No copy: the pointer stays valid until the store changes. Null and 0 when absent.
    void getData(const char* name, void** data, long& size) const;
    // Null when absent; "" when the item holds no terminated text.
    const char* getString(const char* name) const;
    bool checkSetting(const char* name) const;
    // The blob stays the store's until its next getSettings, setSettings or clearChunks.
    void getSettings(char** blob, long& size);
    // Outside input: the whole blob is checked first. A damaged one is rejected with false and leaves
    // the store empty.
    bool setSettings(const char* blob, long size);
    void clearChunks();

    int getItemCount() const { return static_cast<int>(items_.size()); }

private:
    const uint8_t* findItem(const char* name) const;
    static bool parseBlob(const char* blob, long size, std::vector<std::vector<uint8_t>>& items);

    std::vector<std::vector<uint8_t>> items_; // each the item header followed by its data
    std::vector<uint8_t> lastBlob_;
};
