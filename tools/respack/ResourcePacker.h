#pragma once
// Writes "RESOURCE2" blobs: the build-time half of the embedded resource store.

#include <cstdint>
#include <string>
#include <vector>

namespace ResPack
{

enum class Packing
{
    Automatic, // compress what shrinks and is large enough to be worth inflating at run time
    Compress,
    Store
};

struct Entry
{
    std::string name; // '/' between folders, at most 255 bytes
    std::vector<uint8_t> data;
};

// Entries are written sorted by name; duplicate or over-long names are an error (text in error).
bool packBlob(std::vector<Entry> entries, Packing packing, std::vector<uint8_t>& blob, std::string& error);

// The C++ source that defines `symbol` (the blob, 16-byte aligned) and `symbol`_size.
std::string emitSource(const std::vector<uint8_t>& blob, const std::string& symbol);

// Reads every regular file below folder (names relative to it, hidden files and folders skipped).
bool collectFolder(const std::string& folder, std::vector<Entry>& entries, std::string& error);

} // namespace ResPack
