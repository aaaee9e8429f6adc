#pragma once
// The inputs of the PNG decoder: a file, an entry of the selected resource store, or (unsupported) a
// resource description. read() reports whether every byte asked for was delivered, so that a short
// file or entry ends the decode instead of leaving rows half filled.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Pavo
{

struct CResourceDescription
{
    long id = 0;
    const char* name = nullptr;
};

class IPavoPNGStream
{
public:
    virtual ~IPavoPNGStream() = default;
    // Copies length bytes into dest; false (and nothing to rely on in dest) when fewer are left.
    virtual bool read(uint8_t* dest, size_t length) = 0;
    // libpng's read function; the stream is its I/O pointer. Raises a libpng error on a short read.
    static void readCallback(void* png, uint8_t* dest, size_t length);
};

class PNGFileStream : public IPavoPNGStream
{
public:
    ~PNGFileStream() override;
    bool open(const char* path);
    bool read(uint8_t* dest, size_t length) override;

private:
    FILE* file = nullptr;
};

class PNGNewResourceStream : public IPavoPNGStream
{
public:
    ~PNGNewResourceStream() override;
    // The entry of the currently selected store; false when missing or empty.
    bool open(const char* name);
    bool read(uint8_t* dest, size_t length) override;

private:
    uint8_t* buffer = nullptr;
    uint64_t position = 0;
    uint64_t length = 0;
};

class PNGResourceStream : public IPavoPNGStream
{
public:
    // Resource descriptions are not supported: never opens.
    bool open(const CResourceDescription&) { return false; }
    bool read(uint8_t*, size_t) override { return false; }
};

} // namespace Pavo
