#pragma once

#include "core/params/ParameterChangeListener.h"
#include "core/plugin/AudioBus.h"
#include "core/plugin/InsertFX.h"
#include "core/plugin/SettingStore.h"
#include "effects/convolution/ImpulseEditorInterface.h"
#include "effects/convolution/ImpulseParams.h"

class CImpulseResponse;
class CSampleRateConvert_32;
namespace Pavo
{
class CFXImpulseEditor;
}

// The Convolva effect: converts host blocks to 44100 Hz, runs the impulse-response engine and converts
// back; keeps the response inside its state; owns its editor view for its whole life.
class CFXImpulse : public CInsertFX, public Arvo::ParameterChangeListener, public IImpulseEditorInterface
{
public:
    // Main thread: reads the "THREADING" preference, registers the 19 parameters, loads defaults.
    CFXImpulse();
    ~CFXImpulse() override;

    // Audio thread: allocates and locks nothing; waits only for a tail worker a whole partition late.
    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    bool isActive() const override { return tailCounter_ < tailLength_; }
    // Main thread, not while processing: allocate.
    void setSampleRate(float rate) override;
    void setBlockSize(long frames) override;
    // Main thread: the container stays the effect's until the next call.
    void getDataChunk(char** out, long& size) override;
    // Main thread: false, with every parameter and the response unchanged, for a chunk that cannot be read.
    bool setDataChunk(char* data, long size) override;
    Pavo::CFXGenericEditor* getEditor() override;
    // Main thread.
    void reset() override;
    int getParameterCount() const override { return kImpulseParamCount; }
    const char* getEffectName() override { return "Impulse"; }
    Arvo::ParameterProperty* getParameterProperty(int numericId) override;
    float* getModValuePRT(int row) override;
    void updateParameter(long, Arvo::ParameterProperty* property) override { parameterChanged(property); }
    const Arvo::ParameterPropertySetup* getPPSetup(int row) override;
    bool canRestorePresets() override { return false; }

    // Any thread that sets a property.
    void parameterChanged(Arvo::ParameterProperty* property) override;

    // Main thread (the editor's picker and envelope view). A refused file changes nothing and the
    // editor says why.
    bool loadImpulseFromFile(const char* path) override;
    void getImpulseData(float** left, float** right, int& length) override;
    void endEdit(int row) override;

    // Main thread (the system page).
    bool getThreadingState() const;
    void setThreadingState(bool on);

    CImpulseResponse* getEngine() const { return engine; }
    long getInternalBlockLength() const { return internalBlock; }

    static void renderStereoWidth(float value, char* text, bool appendUnit);
    static void renderReleaseTime(const Arvo::ParameterProperty* property, char* text, bool appendUnit,
                                  void* data, float value);

private:
    void processChunk(float** in, float** out, long n);
    // Main thread: scope and name from the engine; the error box when the engine is unusable.
    void editorRefresh(bool reportUnusable = true);

    Pavo::CFXImpulseEditor* editor = nullptr;

    float modOffsets[kImpulseParamCount] = {};
    CImpulseResponse* engine = nullptr;
    CSettingStore store;
    Arvo::AudioStereoBus inputBus;
    Arvo::AudioStereoBus outputBus;
    long internalBlock = 0;
    CSampleRateConvert_32* converters[4] = {nullptr, nullptr, nullptr, nullptr};
};
