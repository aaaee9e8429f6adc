#pragma once
// All audio memory of the framework: zeroed, aligned float buffers, byte blocks and a
// reference-counted float buffer. Allocating and freeing: set-up threads only, never the audio thread.

namespace DSP
{

class CReferencedObject
{
public:
    virtual ~CReferencedObject() = default;
    // Any thread.
    virtual void addRef();
    // Any thread; deletes the object and answers true when the last reference goes.
    virtual bool releaseRef();

protected:
    int volatile refCount = 1;
};

namespace MEMORY
{

// A zeroed buffer of n floats from the aligned allocator, null for n < 1 or on failure.
float* getEmptyBufferFloat(long n);
// Frees what the variable held and stores a new zeroed buffer of n floats (null for n < 1).
void getEmptyBufferFloat(float*& buffer, long n);
void freeBuffer(float* buffer);
// Audio thread allowed.
void clearBuffer(float* buffer, long n);

// A new uninitialised byte block of the given size after freeing the old one (contents not kept).
void* resizeDSPMemory(void* old, long bytes);
void freeDSPMemory(void* block);

// Aligned heap block; the alignment must be a power of two (24 gives null). Below 2 means 1.
void* aligned_malloc(long bytes, long alignment);
void aligned_free(void* block);

class CFloatBuffer : public CReferencedObject
{
public:
    explicit CFloatBuffer(long n);
    ~CFloatBuffer() override;
    CFloatBuffer(const CFloatBuffer&) = delete;
    CFloatBuffer& operator=(const CFloatBuffer&) = delete;

    // Audio thread allowed.
    void clear();
    long getSize() const { return size; }
    float* getData() const { return data; }

private:
    float* data = nullptr;
    long size = 0;
};

} // namespace MEMORY
} // namespace DSP
