/*
 * Runs a stereo convolution effect whose engine works at one fixed rate, whatever the host's rate
 * is. Audio passes through a pair of input converters into the input bus, through the engine into
 * the output bus, and back through a pair of output converters. Parameter changes arrive by
 * listener callback, are turned into the engine's units and passed on, while edits that reshape
 * the response also rebuild its slices. Saved state holds the engine's response and the parameter
 * values as two named sections, and loading also accepts a bare engine chunk. The editor is
 * refreshed after each load or rebuild.
 */
#include "effects/convolution/FXImpulse.h"
#include "dsp/BlockPieces.h"
#include "dsp/SampleRates.h"

#include "core/params/ParameterProperty.h"
#include "core/prefs/Preferences.h"
#include "core/text/Format.h"
#include "dsp/SampleRateConvert.h"
#include "effects/convolution/ImpulseEditor.h"
#include "effects/convolution/ImpulseResponse.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Indices into converters: the first two go from the host rate to the engine rate, the last two go
// back.
enum
{
    kInLeft,
    kInRight,
    kOutLeft,
    kOutRight
};
// Largest magnitude that still counts as silence, equal to -200 dB relative to full scale.
constexpr double kSilence = 1e-10;
} // namespace

CFXImpulse::CFXImpulse()
{
    for (CSampleRateConvert_32*& c : converters)
        c = new CSampleRateConvert_32();
    // The engine side of each converter is fixed here once; setSampleRate later changes only the
    // host side.
    converters[kInLeft]->set_SampleRateOut(DSP::kEngineRate);
    converters[kInRight]->set_SampleRateOut(DSP::kEngineRate);
    converters[kOutLeft]->set_SampleRateIn(DSP::kEngineRate);
    converters[kOutRight]->set_SampleRateIn(DSP::kEngineRate);
    setSampleRate(DSP::kEngineRate); // the engine does not exist yet: no engine call
    setBlockSize(1024);
    engine = new CImpulseResponse();
    engine->setHandOver(&properties_.handOver());
    engine->setSampleRate(DSP::kEngineRate);
    // The engine is given the internal block size, since it never sees host-sized blocks. It has
    // to be told here because the setBlockSize call above ran before it existed.
    engine->setBlockSize(internalBlock);

    char threading[260];
    gRegistryHandler.getString("THREADING", threading, "TRUE");
    // Only the exact text TRUE switches threading on. The setting is then written back, so a
    // missing or odd value ends up as TRUE or FALSE.
    const bool on = std::strcmp(threading, "TRUE") == 0;
    engine->setThreadingState(on);
    gRegistryHandler.setString("THREADING", on ? "TRUE" : "FALSE");

    for (int row = 0; row < kImpulseParamCount; ++row)
    {
        // The engine must exist before the listeners are added, because parameterChanged drops
        // whatever arrives without one.
        Arvo::ParameterProperty* p = properties_.CreateProperty(&gImpulseParams[row]);
        if (!p) continue;
        p->AddListener(this, true);
        if (row == kImpStereoWidth) p->setTextHook(&CFXImpulse::renderStereoWidth);
        if (row == kImpEnvAttackTime || row == kImpEnvReleaseTime)
        {
            p->setTextHookWithData(&CFXImpulse::renderReleaseTime);
            // The text hook is a static function, so it needs this pointer to reach the engine's
            // response length and pitch.
            p->setDataPointer(this);
        }
    }
    attachParameterToSlot(0, 0);
    // The construction reference is the effect's; the shell borrows the view while a window is open.
    editor = new Pavo::CFXImpulseEditor(this);
    loadDefaultSettings();
}

CFXImpulse::~CFXImpulse()
{
    if (editor) editor->forget();
    editor = nullptr;
    delete engine;
    for (CSampleRateConvert_32* c : converters)
        delete c;
}

// Sizes everything that depends on the block length, for the host's n and for the engine's
// matching length. Called again by setSampleRate, as the ratio between the two changes with the
// rate. A length below 1 keeps the current setup.
void CFXImpulse::setBlockSize(long n)
{
    if (n < 1) return;
    const float ratio = DSP::kEngineRate / sampleRate_;
    // Rounds up and adds ten samples of headroom for a converter that delivers slightly more than
    // the ratio suggests. At a ratio of 0.5, 512 host samples give 256 + 1 + 10 = 267.
    internalBlock = long(float(n) * ratio + 1.0f) + 10;
    converters[kInLeft]->set_BlockSize(int(n), int(internalBlock));
    converters[kInRight]->set_BlockSize(int(n), int(internalBlock));
    converters[kOutLeft]->set_BlockSize(int(internalBlock), int(n));
    converters[kOutRight]->set_BlockSize(int(internalBlock), int(n));
    inputBus.createBusWithOwnBuffer(internalBlock);
    outputBus.createBusWithOwnBuffer(internalBlock);
    blockSize_ = n;
    // The converters start only once their rates and both block sizes are set.
    converters[kOutRight]->StartWorking();
    converters[kOutLeft]->StartWorking();
    converters[kInRight]->StartWorking();
    converters[kInLeft]->StartWorking();
    if (engine) engine->setBlockSize(internalBlock);
}

// The range test is negated as a whole so that a NaN, which fails every comparison, is refused as
// well.
void CFXImpulse::setSampleRate(float fs)
{
    // A host rate that cannot be a rate keeps the current one.
    if (!(fs >= 1.0f && fs <= 1.0e7f)) return;
    converters[kInLeft]->set_SampleRateIn(fs);
    converters[kInRight]->set_SampleRateIn(fs);
    converters[kOutLeft]->set_SampleRateOut(fs);
    converters[kOutRight]->set_SampleRateOut(fs);
    sampleRate_ = fs;
    // Has to follow the assignment of sampleRate_, from which setBlockSize takes its ratio.
    setBlockSize(blockSize_);
    if (engine) engine->setSampleRate(DSP::kEngineRate);
    // Half a second in host samples: 24000 at 48 kHz.
    tailLength_ = long(fs * 0.5f);
}

void CFXImpulse::process(float** in, float** out, Arvo::CHostTimeInfo&, long frames)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames <= 0) return;
    if (getBypass())
    {
        // A host may process in place, so equal pointers need no copy, and memmove copes with
        // buffers that overlap.
        if (out[0] != in[0]) std::memmove(out[0], in[0], sizeof(float) * size_t(frames));
        if (out[1] != in[1]) std::memmove(out[1], in[1], sizeof(float) * size_t(frames));
        return;
    }
    // A host that exceeds the block size it announced is served in announced pieces.
    DSP::forEachPiece(frames, blockSize_,
                      [&](long done, long n)
                      {
                          float* inPart[2] = {in[0] + done, in[1] + done};
                          float* outPart[2] = {out[0] + done, out[1] + done};
                          processChunk(inPart, outPart, n);
                      });
}

// Handles at most one announced block. Here n counts host samples and m the matching engine
// samples, which differ while the converters work.
void CFXImpulse::processChunk(float** in, float** out, long n)
{
    // All four converters are set up with the same two rates, so one of them answers for all.
    const bool converting = converters[kInLeft]->isWorking();
    long m = n;
    if (converting)
    {
        converters[kInLeft]->DoConvertInput(in[0], inputBus.left, int(n));
        m = converters[kInRight]->DoConvertInput(in[1], inputBus.right, int(n));
    }
    else
    {
        std::memcpy(inputBus.left, in[0], sizeof(float) * size_t(n));
        std::memcpy(inputBus.right, in[1], sizeof(float) * size_t(n));
    }
    // The buses hold internalBlock samples, so nothing below may go past that.
    m = std::min(m, internalBlock);
    // Input that is not empty always reaches the engine; with empty input it runs only while the
    // effect is still active.
    if (engine && (isActive() || !inputBus.isBusEmpty(m)))
    {
        engine->process_replace(inputBus.left, inputBus.right, outputBus.left, outputBus.right, int(m));
        bool silent = true;
        for (long i = 0; i < m && silent; ++i)
            silent = std::fabs(outputBus.left[i]) <= kSilence && std::fabs(outputBus.right[i]) <= kSilence;
        // Counts engine samples of unbroken silence. Two silent chunks of 500 add 1000, and a
        // single louder sample in either channel sets the count back to 0.
        tailCounter_ = silent ? tailCounter_ + m : 0;
    }
    if (converting)
    {
        // The engine has finished with the input bus, so it serves as the source buffer for the
        // output conversion.
        std::memcpy(inputBus.left, outputBus.left, sizeof(float) * size_t(m));
        std::memcpy(inputBus.right, outputBus.right, sizeof(float) * size_t(m));
        // Asks for exactly n host samples back from m engine samples, so the host's buffer is
        // filled to the length it passed.
        converters[kOutLeft]->DoConvertOutput(inputBus.left, out[0], int(m), int(n));
        converters[kOutRight]->DoConvertOutput(inputBus.right, out[1], int(m), int(n));
    }
    else
    {
        std::memcpy(out[0], outputBus.left, sizeof(float) * size_t(m));
        std::memcpy(out[1], outputBus.right, sizeof(float) * size_t(m));
    }
}

void CFXImpulse::reset()
{
    if (!engine) return;
    engine->reset();
    engine->muteBuffers();
    for (CSampleRateConvert_32* c : converters)
        c->suspend();
}

Arvo::ParameterProperty* CFXImpulse::getParameterProperty(int numericId)
{
    return properties_.getPropertyByID(numericId);
}

// Gives out the address of the row's modulation offset, which parameterChanged applies on top of
// the property's value. Null for a row outside the table.
float* CFXImpulse::getModValuePRT(int row)
{
    return row >= 0 && row < kImpulseParamCount ? &modOffsets[row] : nullptr;
}

const Arvo::ParameterPropertySetup* CFXImpulse::getPPSetup(int row)
{
    return row >= 0 && row < kImpulseParamCount ? &gImpulseParams[row] : nullptr;
}

void CFXImpulse::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!engine || !property) return;
    const int64_t row = property->getNumericID();
    if (row < 0 || row >= kImpulseParamCount) return;
    // The modulated value is used, so the engine follows the offset while the property keeps its
    // own value.
    float v = property->getCurrentValueModified(modOffsets[row]);
    // The engine takes pitch in twelfths of the parameter, 6 becoming 0.5, and gain as a linear
    // factor, -20 dB becoming 0.1. setDataChunk holds the inverse of both and must change along
    // with them.
    if (row == kImpPitch)
        v = v / 12.0f;
    else if (row == kImpImpulseGain)
        v = std::pow(10.0f, 0.05f * v);
    engine->setParameter(int(row), v);
}

Pavo::CFXGenericEditor* CFXImpulse::getEditor()
{
    return editor;
}

// Hands the editor the engine's current samples and name. Callers that report load errors
// themselves pass false, so that the message is not shown twice.
void CFXImpulse::editorRefresh(bool reportUnusable)
{
    if (!editor || !engine) return;
    int length = 0;
    float** data = engine->getSampleData(length);
    editor->sampleDataChanged(data, length);
    editor->sampleNameChanged(engine->getSampleName());
    if (reportUnusable && engine->isUnusable()) editor->displayLoadError();
}

bool CFXImpulse::loadImpulseFromFile(const char* path)
{
    const bool ok = engine && engine->loadIRFromFile(path);
    editorRefresh(false);
    if (!editor || !engine) return ok;
    // An unusable response takes precedence over a refused file, and is reported even when the
    // load itself returned true.
    if (engine->isUnusable())
        editor->displayLoadError();
    else if (!ok)
        editor->displayLoadError(Pavo::CFXImpulseEditor::refusalReason(path));
    return ok;
}

// Reports a length of 0 and leaves both pointers unwritten, so callers must test the length first.
void CFXImpulse::getImpulseData(float**, float**, int& length)
{
    length = 0;
}

// Rebuilding the slices is left to the end of the edit; during it, parameterChanged only passes
// values to the engine. The editor is refreshed afterwards so that it receives the rebuilt
// response.
void CFXImpulse::endEdit(int row)
{
    switch (row)
    {
    case kImpPitch:
    case kImpEnvStartLevel:
    case kImpEnvAttackCurve:
    case kImpEnvAttackLevel:
    case kImpEnvReleaseCurve:
    case kImpEnvReleaseLevel:
        if (engine) engine->update_sliceData();
        editorRefresh();
        break;
    default:
        break;
    }
}

bool CFXImpulse::getThreadingState() const
{
    return engine && engine->getThreadingState();
}

void CFXImpulse::setThreadingState(bool on)
{
    if (engine) engine->setThreadingState(on);
    // Stored under the key the constructor reads, so effects created later start with the same
    // choice.
    gRegistryHandler.setString("THREADING", on ? "TRUE" : "FALSE");
}

void CFXImpulse::getDataChunk(char** out, long& size)
{
    // Sections from an earlier save must go first, or one that is skipped below could survive into
    // this chunk.
    store.clearChunks();
    char* blob = nullptr;
    long blobLength = 0;
    engine->getChunk(&blob, blobLength);
    if (blob && blobLength > 0) store.addData("IMPULSE", blob, blobLength);
    char* params = nullptr;
    const long paramLength = properties_.getChunk(&params);
    if (params && paramLength > 0) store.addData("PP_DATA", params, paramLength);
    store.getSettings(out, size);
}

// Restores state in either of two forms: a bare engine chunk starting with IMP, from which the
// parameters are read back, or a container with separate response and parameter sections. Returns
// false when the state could not be applied.
bool CFXImpulse::setDataChunk(char* chunk, long length)
{
    if (!chunk || length <= 0 || !engine) return false;
    // Every value as it was, to put back when the chunk proves unreadable half-way.
    std::vector<float> before;
    for (int i = 0; i < properties_.getPropertyCount(); ++i)
        before.push_back(properties_.getProperty(i)->getCurrentValue());
    auto restoreBefore = [&]
    {
        for (int i = 0; i < properties_.getPropertyCount() && i < int(before.size()); ++i)
            properties_.getProperty(i)->setValue(before[size_t(i)]);
    };

    if (length >= 3 && std::memcmp(chunk, "IMP", 3) == 0)
    {
        // A refused chunk returns here, before any parameter has been touched.
        if (!engine->setChunk(chunk, length)) return false;
        for (int row : {kImpMidBoost, kImpHighBoost})
            if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) p->setValueToDefault();
        properties_.beginSetProgram();
        if (!presetLoad_) properties_.setAllParamsToDefault();
        for (int row = 0; row < kImpulseParamCount; ++row)
        {
            Arvo::ParameterProperty* p = properties_.getProperty(row);
            if (!p) continue;
            // The engine's values are in its own units, so this undoes the conversion in
            // parameterChanged: 0.5 becomes a pitch of 6, and a gain of 0.1 becomes -20 dB.
            float v = engine->getParameter(row);
            if (row == kImpPitch)
                v *= 12.0f;
            else if (row == kImpImpulseGain)
                v = 20.0f * std::log10(v);
            p->setValue(v);
        }
        properties_.endSetProgram();
        editorRefresh();
        return true;
    }

    CSettingStore incoming;
    if (!incoming.setSettings(chunk, length)) return false;
    void* blob = nullptr;
    long blobLength = 0;
    // A section that is absent leaves its pointer null and is skipped below, so a chunk may carry
    // only one of the two.
    incoming.getData("IMPULSE", &blob, blobLength);
    void* params = nullptr;
    long paramLength = 0;
    incoming.getData("PP_DATA", &params, paramLength);

    // These two are reset even during a preset load, when the other parameters keep their values,
    // so a chunk that lacks them yields their defaults.
    for (int row : {kImpMidBoost, kImpHighBoost})
        if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) p->setValueToDefault();
    properties_.beginSetProgram();
    if (!presetLoad_) properties_.setAllParamsToDefault();
    // Parameters first: they apply only when wholly readable, and a response that then fails to
    // read leaves the engine untouched, so the whole restore can be undone.
    bool ok = true;
    if (params && paramLength > 0)
    {
        CInsertFX::CInserFXPPIDConverter converter(0, 0, presetLoad_);
        ok = properties_.setChunkWithConverter(static_cast<const char*>(params), (unsigned long)paramLength,
                                               &converter);
    }
    if (ok && blob && blobLength > 0) ok = engine->setChunk(static_cast<const char*>(blob), blobLength);
    // The old values go back before endSetProgram, inside the same program change as the failed
    // attempt.
    if (!ok) restoreBefore();
    properties_.endSetProgram();
    store.clearChunks();
    editorRefresh();
    return ok;
}

void CFXImpulse::renderStereoWidth(float value, char* text, bool)
{
    Core::formatText(text, Arvo::kParameterTextSize, "%.2f%%", double(value) * 100.0);
}

// Shows the percentage and the time it stands for. An attack value is a fraction of the whole
// response; a release value is a fraction of what follows the attack.
void CFXImpulse::renderReleaseTime(const Arvo::ParameterProperty* property, char* text, bool, void* data,
                                   float value)
{
    const CFXImpulse* fx = static_cast<const CFXImpulse*>(data);
    double T = 0;
    double pitch = 1;
    if (fx && fx->engine)
    {
        const double N = double(fx->engine->getSampleDataLength());
        pitch = fx->engine->getImpulsePitchCoeff();
        if (property && property->getNumericID() == kImpEnvReleaseTime)
        {
            const double a = fx->engine->getAttackTime();
            // With N = 96000, an attack of 0.25 and a value of 0.5, this gives 72000 * 0.5 + 24000
            // = 60000 samples.
            T = (N - a * N) * double(value) + a * N;
        }
        else
            T = N * double(value);
    }
    // A pitch factor of 2 halves the time, and one of zero or below counts as 1 to avoid a bad
    // division.
    const double t = T / (pitch > 0 ? pitch : 1.0) / double(DSP::kEngineRate);
    // Times under a second are shown in milliseconds: a value of 0.5 at 0.25 s reads
    // 50.00%(@250.00ms).
    if (t < 1.0)
        Core::formatText(text, Arvo::kParameterTextSize, "%.2f%%(@%.2f%s)", double(value) * 100.0, t * 1000.0,
                         "ms");
    else
        Core::formatText(text, Arvo::kParameterTextSize, "%.2f%%(@%.2f%s)", double(value) * 100.0, t, "s");
}
