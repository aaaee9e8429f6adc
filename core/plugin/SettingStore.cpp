/*
 * Stores named data items and turns them into one checked, compressed blob and back. Each item is
 * kept in its serialised form, an 84-byte header followed by the data, so getSettings only joins
 * the items and compresses them, and lookups read sizes straight from the headers. setSettings
 * parses a blob into a separate list and replaces the store's items only after every check has
 * passed. Pointers handed out by getData and getString point into the items, and those from
 * getSettings into lastBlob_, so changing the store can invalidate them.
 */
#include "core/plugin/SettingStore.h"

#include <zlib.h>

#include <cstring>
#include <new>

const char* const gStoredSettingsChunkIdentifier = "ID_STORED_SETTING";

namespace
{

const char kItemTag[4] = {'C', 'S', 'E', 'T'};
constexpr int kIdentifierSize = 32;
// zlib's deflate never expands by more than this factor, so a larger raw size is a lie.
constexpr uint64_t kMaxInflateRatio = 1032;

uint32_t readU32(const uint8_t* p)
{
    // The top byte is widened first, because shifting a value of 128 or more by 24 would overflow
    // a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

void writeU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Comparing 63 characters lets a longer name still find the item that addData stored under its cut
// form.
bool nameMatches(const uint8_t* item, const char* name)
{
    return std::strncmp(reinterpret_cast<const char*>(item + 20), name, CSettingStore::kNameFieldSize - 1) ==
           0;
}

} // namespace

bool CSettingStore::addData(const char* name, const void* data, long size)
{
    // Null data is accepted for size 0 only, and the upper bound keeps header plus data within 31
    // bits.
    if (size < 0 || (size > 0 && !data) || size > 0x7FFFFFFF - kItemHeaderSize) return false;
    std::vector<uint8_t> item;
    try
    {
        // The zero fill supplies the unused word at offset 4, the name's padding and its
        // terminator, so a null name becomes an empty one.
        item.assign(kItemHeaderSize + static_cast<size_t>(size), 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    std::memcpy(item.data(), kItemTag, 4);
    writeU32(item.data() + 8, static_cast<uint32_t>(kItemHeaderSize + size));
    writeU32(item.data() + 12, kNameFieldSize);
    writeU32(item.data() + 16, static_cast<uint32_t>(size));
    if (name) std::strncpy(reinterpret_cast<char*>(item.data() + 20), name, kNameFieldSize - 1);
    if (size > 0) std::memcpy(item.data() + kItemHeaderSize, data, static_cast<size_t>(size));
    items_.push_back(std::move(item));
    return true;
}

bool CSettingStore::addString(const char* name, const char* text)
{
    if (!text) text = "";
    // The terminator is stored too, since getString looks for it: "Init" takes 5 data bytes and
    // makes an 89-byte item.
    return addData(name, text, static_cast<long>(std::strlen(text) + 1));
}

const uint8_t* CSettingStore::findItem(const char* name) const
{
    if (!name) return nullptr;
    for (size_t i = items_.size(); i-- > 0;)
        if (nameMatches(items_[i].data(), name)) return items_[i].data();
    return nullptr;
}

// An item without data gives a non-null pointer with size 0, which tells it apart from an absent
// one.
void CSettingStore::getData(const char* name, void** data, long& size) const
{
    const uint8_t* item = findItem(name);
    if (data) *data = item ? const_cast<uint8_t*>(item + kItemHeaderSize) : nullptr;
    size = item ? static_cast<long>(readU32(item + 16)) : 0;
}

const char* CSettingStore::getString(const char* name) const
{
    const uint8_t* item = findItem(name);
    if (!item) return nullptr;
    const uint32_t size = readU32(item + 16);
    const char* text = reinterpret_cast<const char*>(item + kItemHeaderSize);
    // A text without its terminator would run past the item.
    return std::memchr(text, 0, size) ? text : "";
}

// An item that exists but holds no data counts as not set.
bool CSettingStore::checkSetting(const char* name) const
{
    const uint8_t* item = findItem(name);
    return item && readU32(item + 16) > 0;
}

void CSettingStore::getSettings(char** blob, long& size)
{
    // The previous blob goes first and the outputs are cleared, so an empty or oversized store
    // returns null and 0.
    lastBlob_.clear();
    lastBlob_.shrink_to_fit();
    if (blob) *blob = nullptr;
    size = 0;

    uint64_t raw = 0;
    for (const auto& item : items_)
        raw += item.size();
    if (items_.empty() || raw == 0 || raw > 0x7FFFFFFF) return;

    std::vector<uint8_t> work;
    work.reserve(raw);
    for (const auto& item : items_)
        work.insert(work.end(), item.begin(), item.end());

    // compressBound is the worst case for deflate and no smaller than the raw size, so the plain
    // copy below fits the same buffer.
    const uLong capacity = compressBound(static_cast<uLong>(raw));
    lastBlob_.assign(kHeaderSize + capacity, 0);
    uint8_t* header = lastBlob_.data();
    std::memcpy(header, gStoredSettingsChunkIdentifier, std::strlen(gStoredSettingsChunkIdentifier));

    uLongf stored = capacity;
    uint32_t compressed = 1;
    if (compress2(header + kHeaderSize, &stored, work.data(), static_cast<uLong>(raw), 9) != Z_OK)
    {
        compressed = 0;
        stored = static_cast<uLongf>(raw);
        std::memcpy(header + kHeaderSize, work.data(), raw);
    }
    // An 89-byte item block stored plain gives a stored size of 89 and a total of 141, the 52
    // header bytes included.
    writeU32(header + 32, static_cast<uint32_t>(stored + kHeaderSize));
    writeU32(header + 36, static_cast<uint32_t>(stored));
    writeU32(header + 40, static_cast<uint32_t>(raw));
    writeU32(header + 44, compressed);
    writeU32(header + 48, static_cast<uint32_t>(items_.size()));
    lastBlob_.resize(kHeaderSize + stored);

    if (blob) *blob = reinterpret_cast<char*>(lastBlob_.data());
    size = static_cast<long>(lastBlob_.size());
}

bool CSettingStore::setSettings(const char* blob, long size)
{
    // The blob may be our own last one, so it is read whole before anything is freed.
    std::vector<std::vector<uint8_t>> items;
    const bool valid = parseBlob(blob, size, items);
    clearChunks();
    if (valid) items_ = std::move(items);
    return valid;
}

bool CSettingStore::parseBlob(const char* blob, long size, std::vector<std::vector<uint8_t>>& items)
{
    if (!blob || size < kHeaderSize) return false;
    const uint8_t* header = reinterpret_cast<const uint8_t*>(blob);

    // The identifier is a zero-padded text in its 32-byte field.
    const size_t idLength = std::strlen(gStoredSettingsChunkIdentifier);
    if (std::memcmp(header, gStoredSettingsChunkIdentifier, idLength) != 0) return false;
    for (int i = static_cast<int>(idLength); i < kIdentifierSize; ++i)
        if (header[i] != 0) return false;

    // The sizes are held in 64 bits so that the sums and products below can't wrap.
    const uint64_t total = readU32(header + 32);
    const uint64_t stored = readU32(header + 36);
    const uint64_t raw = readU32(header + 40);
    const uint32_t compressed = readU32(header + 44);
    const uint64_t count = readU32(header + 48);
    // Bytes after the stated total are tolerated, but a total beyond the bytes supplied is not.
    if (compressed > 1 || stored + kHeaderSize != total || total > static_cast<uint64_t>(size)) return false;
    // Limits the allocation below before any data is unpacked: 100 stored bytes may claim at most
    // 103264 raw ones.
    if (compressed ? raw > stored * kMaxInflateRatio + 64 : raw != stored) return false;
    // Each item needs at least its header, so a raw size of 200 admits no more than 2 items.
    if (count > raw / kItemHeaderSize) return false;

    std::vector<uint8_t> payload;
    try
    {
        payload.resize(raw);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (compressed)
    {
        uLongf length = static_cast<uLongf>(raw);
        if (raw > 0 || stored > 0)
        {
            // A stream that inflates to fewer bytes than the header states is rejected as well, or
            // the zeroed rest of the payload would be read as items.
            if (uncompress(payload.data(), &length, header + kHeaderSize, static_cast<uLong>(stored)) !=
                    Z_OK ||
                length != raw)
                return false;
        }
    }
    else if (raw > 0)
    {
        std::memcpy(payload.data(), header + kHeaderSize, raw);
    }

    // Every item must lie whole inside the payload, and the items must fill it exactly.
    uint64_t position = 0;
    for (uint64_t i = 0; i < count; ++i)
    {
        // Comparing sizes with what is left keeps every read inside the payload. Two 89-byte items
        // move the position from 0 to 89 to 178, which must equal the raw size.
        const uint64_t remaining = raw - position;
        if (remaining < kItemHeaderSize) return false;
        const uint8_t* item = payload.data() + position;
        const uint64_t itemSize = readU32(item + 8);
        const uint64_t dataSize = readU32(item + 16);
        if (itemSize < kItemHeaderSize || itemSize > remaining || dataSize != itemSize - kItemHeaderSize)
            return false;
        items.emplace_back(item, item + itemSize);
        // Names are compared on 63 characters; keep the field terminated for any other reader.
        items.back()[20 + kNameFieldSize - 1] = 0;
        position += itemSize;
    }
    // On failure the list may hold some items already, which setSettings discards. A count of 0
    // with a raw size of 0 is valid and gives an empty store.
    return position == raw;
}

void CSettingStore::clearChunks()
{
    lastBlob_.clear();
    lastBlob_.shrink_to_fit();
    items_.clear();
}
