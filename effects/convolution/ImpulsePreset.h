#pragma once

#include <cstdint>

// Builds and parses the "IMP_" blob that carries an impulse response inside the plug-in state.
// Main thread only; allocates.
class CImpulsePreset
{
public:
    CImpulsePreset() = default;
    ~CImpulsePreset();
    CImpulsePreset(const CImpulsePreset&) = delete;
    CImpulsePreset& operator=(const CImpulsePreset&) = delete;

    void setNumParameters(int count) { requestedCount = count; }
    void setSampleLength(int frames) { requestedFrames = frames; }
    // Frees both blocks and lays out a zeroed inner block for the requested sizes; false when the
    // sizes are out of range or the memory cannot be had (there is then no inner block).
    bool initialize();

    void setPresetName(const char* name);
    void setIRSamplePath(const char* path);
    const char* getIRSamplePath() const;
    int getSampleLength() const;
    int getNumParemeters() const; // established name, misspelling included: keep it

    void storeParameter(int i, const char* name, float value, float min, float max);
    void restoreParameter(int i, char* name, float* value, float* min, float* max) const;
    void storeSample(float** data);
    void getSample(float** data) const;

    // The blob stays owned by the builder until the next initialize, setPresetChunk or destruction.
    void getPresetChunk(char** out, long& length);
    // `length` is the number of bytes the caller holds at `blob`. False leaves the builder empty.
    bool setPresetChunk(const char* blob, long length);

    static constexpr int kNameBytes = 128;
    static constexpr int kPathBytes = 1024;
    static constexpr int kHeaderBytes = 20;

private:
    void freeAll();
    uint8_t* record(int i) const;

    int requestedCount = 0;
    int requestedFrames = 0;
    uint8_t* inner = nullptr;
    uint32_t innerSize = 0;
    uint8_t* params = nullptr;  // at "PARM"
    uint8_t* samples = nullptr; // at "SMPL"
    uint8_t* outer = nullptr;
};
