// Impulse readers, the "IMP_" blob and the pre-processor, against fixtures and references of our own.
#include "effects/convolution/AIFFReader.h"
#include "effects/convolution/ImpulsePreProcessor.h"
#include "effects/convolution/ImpulsePreset.h"
#include "effects/convolution/WavFile.h"
#include "tests/convolution/TestSupport.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <zlib.h>

namespace
{
// Result of one decode, copied out so that a test can compare it after the reader is gone. Left
// samples sit at even indices and right ones at odd, so n frames give 2n values.
struct Decoded
{
    bool loaded = false;
    bool hasData = false;
    float rate = -1;
    std::vector<float> interleaved;
};

// Releases the three arrays that getAudioData hands to its caller: both channels, then the pointer
// array that leads to them. Call it only after getAudioData returned true, because data[0] is read
// through the pointer.
void freeAudio(float** data)
{
    delete[] data[0];
    delete[] data[1];
    delete[] data;
}

// Runs the same sequence on either reader type. A failed load does not end it early: getAudioData
// is still called, so a file that did not load must also refuse to give data and leave both
// outputs alone.
template <class Reader> Decoded decode(const std::string& path)
{
    Reader reader;
    Decoded d;
    d.loaded = reader.loadFromFile(path.c_str());
    d.rate = reader.getSampleRate();
    float** data = nullptr;
    // A frame count that no real file has, so the else branch can tell "left untouched" from "set
    // to 0".
    long frames = -7;
    d.hasData = reader.getAudioData(&data, frames);
    if (d.hasData)
    {
        for (long i = 0; i < frames; ++i)
        {
            d.interleaved.push_back(data[0][i]);
            d.interleaved.push_back(data[1][i]);
        }
        freeAudio(data);
    }
    else
    {
        EXPECT_EQ(frames, -7) << path << ": frames touched without data";
        EXPECT_EQ(data, nullptr);
    }
    return d;
}

Decoded decodeAny(const std::string& path, const std::string& kind)
{
    // Any kind other than "wav" goes to the AIFF reader, AIFC files included.
    return kind == "wav" ? decode<CWavFile>(path) : decode<CAIFFReader>(path);
}

// Shares one folder of generated files among its tests. The Python writer runs once for the suite,
// and the tests add their own files beside its output.
class ReaderFixtures : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new std::string(ConvTest::makeTempDir("readers"));
        // dir is set before this check, so the script can be told where to write and
        // TearDownTestSuite has a string to delete even if the script fails.
        ASSERT_TRUE(ConvTest::run({ZH_PYTHON, std::string(ZH_TEST_DIR) + "/impulse_fixtures.py", *dir}));
    }
    // Frees the string only; the folder and its files stay on disk.
    static void TearDownTestSuite() { delete dir; }
    static std::string* dir;
};
std::string* ReaderFixtures::dir = nullptr;

// Every file of our Python writer: loads or fails as listed, and decodes to the samples that made it.
TEST_F(ReaderFixtures, OwnWriterFilesDecodeToTheirSamples)
{
    std::ifstream manifest(*dir + "/manifest.txt");
    std::string line;
    int checked = 0;
    while (std::getline(manifest, line))
    {
        std::istringstream in(line);
        // The fields are split at white space in exactly this order, so a file name in the
        // manifest must not contain a space.
        std::string name, kind;
        int loads = 0, hasData = 0;
        float rate = 0;
        long frames = 0;
        double tol = 0;
        in >> name >> kind >> loads >> hasData >> rate >> frames >> tol;
        SCOPED_TRACE(name);
        const Decoded d = decodeAny(*dir + "/" + name, kind);
        EXPECT_EQ(d.loaded, loads != 0);
        EXPECT_EQ(d.hasData, hasData != 0);
        // Files listed without data end here: they have no samples to compare and do not count
        // towards the minimum below.
        if (!hasData) continue;
        EXPECT_EQ(d.rate, rate);
        const std::vector<float> expected = ConvTest::readFloats(*dir + "/" + name + ".expected");
        // The manifest counts frames per channel, hence the factor 2. Both sizes are asserted
        // before the loop because it indexes the two vectors with one counter.
        ASSERT_EQ(long(d.interleaved.size()), 2 * frames);
        ASSERT_EQ(expected.size(), d.interleaved.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR(d.interleaved[i], expected[i], tol) << "sample " << i;
        ++checked;
    }
    // Without this minimum a missing or empty manifest would end the loop at once and the test
    // would pass with nothing compared.
    EXPECT_GE(checked, 15);
}

// Both readers report 100 for a path that does not exist. The folder case reuses the WAV reader
// after its failed load and checks just the result, not the code.
TEST_F(ReaderFixtures, MissingFileSetsErrorCode)
{
    CWavFile wav;
    EXPECT_FALSE(wav.loadFromFile((*dir + "/nothing.wav").c_str()));
    EXPECT_EQ(wav.getErrorCode(), 100);
    CAIFFReader aiff;
    EXPECT_FALSE(aiff.loadFromFile((*dir + "/nothing.aiff").c_str()));
    EXPECT_EQ(aiff.getErrorCode(), 100);
    EXPECT_FALSE(wav.loadFromFile(dir->c_str())); // a folder exists but is no file
}

TEST_F(ReaderFixtures, InfoTagsStopAtTheirEntry)
{
    // One reader loads both files on purpose. The first leaves two tags and the second must leave
    // one; if a load added to the old list instead of replacing it, the size would be 3.
    CWavFile wav;
    ASSERT_TRUE(wav.loadFromFile((*dir + "/ext_float_order.wav").c_str()));
    ASSERT_EQ(wav.getTags().size(), 2u);
    EXPECT_EQ(wav.getTags()[0].text, "Our hall");
    EXPECT_EQ(wav.getTags()[1].text, "odd!");
    ASSERT_TRUE(wav.loadFromFile((*dir + "/liar_info.wav").c_str()));
    ASSERT_EQ(wav.getTags().size(), 1u);
    EXPECT_EQ(wav.getTags()[0].text, "abc");
}

// Files made by Debian's sox from one float source, read back against that source.
TEST_F(ReaderFixtures, SoxFilesDecodeToTheSource)
{
    const int frames = 500;
    std::mt19937 rng(3);
    // The fixed seed gives the same source on each run with the same library. Staying within 0.9
    // keeps the values away from full scale, so rounding to 8 or 16 bits cannot clip them.
    std::uniform_real_distribution<float> dist(-0.9f, 0.9f);
    std::vector<float> source(2 * frames);
    for (float& v : source)
        v = dist(rng);
    const std::string raw = *dir + "/source.raw";
    ASSERT_TRUE(ConvTest::writeFloats(raw, source));

    struct Case
    {
        const char* file;
        std::vector<std::string> args;
        // Largest allowed difference per sample. For 8 bits it is one step, 1/128, plus a little
        // float slack. For 16 bits it is one step, about 0.00003, plus 0.0001 of the 0.9 peak,
        // about 0.00012 together.
        double tol;
    };
    // sox works on 32-bit integers inside, so even float files come back within 1e-7, not bit-exact.
    const std::vector<Case> cases = {
        {"sox8.wav", {"-b", "8"}, 1.0 / 128 + 1e-6},
        {"sox16.wav", {"-b", "16"}, 1.0 / 32768 + 1e-4 * 0.9},
        {"sox24.wav", {"-b", "24"}, 2e-7},
        {"sox32f.wav", {"-e", "floating-point", "-b", "32"}, 1e-7},
        {"sox8.aiff", {"-b", "8"}, 1.0 / 128 + 1e-6},
        {"sox16.aiff", {"-b", "16"}, 1.0 / 32768 + 1e-4 * 0.9},
        {"sox24.aiff", {"-b", "24"}, 2e-7},
        {"sox32f.aifc", {"-e", "floating-point", "-b", "32"}, 1e-7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Raw input has no header, so rate, encoding, width and channel count are spelled out
        // before its name. The options of the case follow the input name and thus apply to the
        // output, whose type sox takes from the extension. -D turns dithering off, which would
        // otherwise add noise to the reduced widths.
        std::vector<std::string> argv = {ZH_SOX, "-D", "-r", "48000", "-e", "floating-point", "-b", "32",
                                         "-c",   "2",  "-t", "raw",   raw};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.push_back(*dir + "/" + c.file);
        ASSERT_TRUE(ConvTest::run(argv));
        const std::string name = c.file;
        // The length test comes first because size() - 4 is unsigned and would wrap to a huge
        // position for a shorter name.
        const bool isWav = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0;
        const Decoded d = decodeAny(*dir + "/" + c.file, isWav ? "wav" : "aiff");
        ASSERT_TRUE(d.loaded && d.hasData);
        EXPECT_EQ(d.rate, 48000.0f);
        ASSERT_EQ(d.interleaved.size(), source.size());
        for (size_t i = 0; i < source.size(); ++i)
            ASSERT_NEAR(d.interleaved[i], source[i], c.tol) << "sample " << i;
    }
}

// ---- "IMP_" blob ----

TEST(ImpulseBlob, LayoutSizesAndSampleCoding)
{
    // Count and frame length are set before initialize(), as in makeBlob; the block size depends
    // on both: 140 * 19 + 4 * 44100 + 1180 = 180240.
    CImpulsePreset preset;
    preset.setNumParameters(19);
    preset.setSampleLength(44100);
    ASSERT_TRUE(preset.initialize());
    std::vector<float> left(44100, 0.0f), right(44100, 0.0f);
    const float probe[] = {1.0f, -1.0f, 0.5f, -0.00002f, 2.0f, -3.0f, 0.99999f};
    // These values fit a scale of 32768, cut towards zero and held within 32767 on both sides. 0.5
    // gives 16384, -0.00002 gives -0.655 and so 0, 0.99999 gives 32767.67 and so 32767, while -1
    // stops at -32767 instead of -32768.
    const int16_t coded[] = {32767, -32767, 16384, 0, 32767, -32767, 32767};
    // The right channel carries the probes ten frames later than the left, so swapped channels or
    // a wrong frame stride show up in the comparison below.
    for (int i = 0; i < 7; ++i)
        left[i] = right[i + 10] = probe[i];
    float* data[2] = {left.data(), right.data()};
    preset.storeSample(data);
    char* blob = nullptr;
    long length = 0;
    preset.getPresetChunk(&blob, length);
    ASSERT_NE(blob, nullptr);
    // The header is five 32-bit words: the magic at 0, the total length at 8, the unpacked size S
    // at 12 and the packed size C at 16. The packed stream follows at byte 20, so C + 20 must
    // equal the total.
    uint32_t header[5];
    std::memcpy(header, blob, 20);
    EXPECT_EQ(std::memcmp(blob, "IMP_", 4), 0);
    EXPECT_EQ(header[3], 180240u); // S for 19 rows and 44100 frames
    EXPECT_EQ(header[2], uint32_t(length));
    EXPECT_EQ(header[4] + 20, uint32_t(length));

    std::vector<uint8_t> inner(180240);
    uLongf innerLen = uLongf(inner.size());
    ASSERT_EQ(uncompress(inner.data(), &innerLen, reinterpret_cast<uint8_t*>(blob) + 20, header[4]), Z_OK);
    // The sample block follows 148 bytes and 19 rows of 140, at 2808. Its samples begin 1032 bytes
    // further on, at 3840, as 16-bit left and right pairs of 4 bytes per frame; 3840 + 176400 ends
    // exactly at 180240.
    const int sampleOffset = 148 + 140 * 19;
    for (int i = 0; i < 7; ++i)
    {
        int16_t l, r;
        std::memcpy(&l, &inner[sampleOffset + 1032 + 4 * i], 2);
        std::memcpy(&r, &inner[sampleOffset + 1032 + 4 * (i + 10) + 2], 2);
        EXPECT_EQ(l, coded[i]) << i;
        EXPECT_EQ(r, coded[i]) << i;
    }
}

// Builds a valid blob with predictable rows: row i holds value i/4, minimum -i and maximum 2i, all
// exact in float, so they can be compared for equality. samplesOut receives the interleaved floats
// as they were before coding to 16 bits.
std::vector<char> makeBlob(int count, int frames, const char* path, std::vector<float>* samplesOut = nullptr)
{
    CImpulsePreset preset;
    preset.setNumParameters(count);
    preset.setSampleLength(frames);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(preset.initialize());
    for (int i = 0; i < count; ++i)
        preset.storeParameter(i, ("kRow" + std::to_string(i)).c_str(), 0.25f * i, -1.0f * i, 2.0f * i);
    preset.setIRSamplePath(path);
    std::vector<float> l(frames), r(frames);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int i = 0; i < frames; ++i)
    {
        l[i] = dist(rng);
        r[i] = dist(rng);
    }
    float* data[2] = {l.data(), r.data()};
    preset.storeSample(data);
    if (samplesOut)
        for (int i = 0; i < frames; ++i)
        {
            samplesOut->push_back(l[i]);
            samplesOut->push_back(r[i]);
        }
    char* blob = nullptr;
    long length = 0;
    preset.getPresetChunk(&blob, length);
    // Copies the bytes while the preset is still alive; the caller gets a vector that does not
    // depend on it.
    return std::vector<char>(blob, blob + length);
}

TEST(ImpulseBlob, RoundTripAndIndependentPythonReader)
{
    const std::string dir = ConvTest::makeTempDir("blob");
    std::vector<float> samples;
    const std::vector<char> blob = makeBlob(19, 3000, "/some/where/hall.wav", &samples);
    {
        // The inner scope closes the stream, and so flushes it, before the Python process opens
        // the file.
        std::ofstream out(dir + "/blob.imp", std::ios::binary);
        out.write(blob.data(), std::streamsize(blob.size()));
    }
    ASSERT_TRUE(ConvTest::run(
        {ZH_PYTHON, std::string(ZH_TEST_DIR) + "/imp_reader.py", dir + "/blob.imp", dir + "/py"}));
    std::ifstream params(dir + "/py.params");
    std::string name;
    double value, lo, hi;
    int row = 0;
    while (params >> name >> value >> lo >> hi)
    {
        EXPECT_EQ(name, "kRow" + std::to_string(row));
        EXPECT_EQ(value, 0.25 * row);
        EXPECT_EQ(lo, -1.0 * row);
        EXPECT_EQ(hi, 2.0 * row);
        ++row;
    }
    // Guards against a missing or short parameter file, for which the loop above would simply end
    // early.
    EXPECT_EQ(row, 19);
    std::ifstream pathFile(dir + "/py.path");
    std::string path((std::istreambuf_iterator<char>(pathFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(path, "/some/where/hall.wav");
    const std::vector<float> pySamples = ConvTest::readFloats(dir + "/py.samples");

    // Our own reader must agree with the Python one sample for sample.
    CImpulsePreset reader;
    ASSERT_TRUE(reader.setPresetChunk(blob.data(), long(blob.size())));
    ASSERT_EQ(reader.getSampleLength(), 3000);
    ASSERT_EQ(reader.getNumParemeters(), 19);
    EXPECT_STREQ(reader.getIRSamplePath(), "/some/where/hall.wav");
    std::vector<float> l(3000), r(3000);
    float* data[2] = {l.data(), r.data()};
    reader.getSample(data);
    ASSERT_EQ(pySamples.size(), 6000u);
    for (int i = 0; i < 3000; ++i)
    {
        // Both readers decode the same 16-bit values, so they must match exactly. Against the
        // original floats, one coding step of 1/32768 is allowed.
        ASSERT_EQ(l[i], pySamples[2 * i]);
        ASSERT_EQ(r[i], pySamples[2 * i + 1]);
        ASSERT_NEAR(l[i], samples[2 * i], 1.0 / 32768 + 1e-7);
    }
    char rowName[128];
    float v, mn, mx;
    reader.restoreParameter(18, rowName, &v, &mn, &mx);
    EXPECT_STREQ(rowName, "kRow18");
    EXPECT_EQ(v, 4.5f);
    reader.restoreParameter(19, rowName, &v, &mn, &mx); // beyond the count: empty
    EXPECT_STREQ(rowName, "");
    EXPECT_EQ(v, 0.0f);
}

// Overwrites four bytes at any offset, aligned or not; at + 4 must not pass the end of b.
void putLE(std::vector<char>& b, size_t at, uint32_t v)
{
    std::memcpy(&b[at], &v, 4);
}

// Re-packs an inner block behind a fresh header, so that damaged inner layouts can be tried.
std::vector<char> repack(const std::vector<uint8_t>& inner, uint32_t declaredSize)
{
    // compressBound gives the worst case for the buffer. compress2 then replaces room with the
    // real length, so the second resize cuts the unused tail and the header words written below
    // describe the true size.
    uLongf room = compressBound(uLong(inner.size()));
    std::vector<char> out(20 + room);
    compress2(reinterpret_cast<uint8_t*>(&out[20]), &room, inner.data(), uLong(inner.size()), 9);
    out.resize(20 + room);
    std::memcpy(&out[0], "IMP_", 4);
    putLE(out, 4, 0);
    putLE(out, 8, uint32_t(20 + room));
    putLE(out, 12, declaredSize);
    putLE(out, 16, uint32_t(room));
    return out;
}

TEST(ImpulseBlob, DamagedBlobsLeaveTheBuilderEmpty)
{
    const std::vector<char> good = makeBlob(19, 100, "x.wav");
    // The unpacked size for 19 rows and 100 frames: 2660 + 400 + 1180 = 4240 bytes.
    std::vector<uint8_t> inner(140 * 19 + 4 * 100 + 1180);
    {
        uint32_t s, c;
        std::memcpy(&s, &good[12], 4);
        std::memcpy(&c, &good[16], 4);
        uLongf n = s;
        ASSERT_EQ(uncompress(inner.data(), &n, reinterpret_cast<const uint8_t*>(&good[20]), c), Z_OK);
    }
    // Changes one word of the inner block and packs it again. Header and stream are then
    // consistent, so a refusal has to come from the checks on the inner layout.
    auto withInner = [&](size_t at, uint32_t v)
    {
        std::vector<uint8_t> copy = inner;
        std::memcpy(&copy[at], &v, 4);
        return repack(copy, uint32_t(copy.size()));
    };
    // Start of the sample block, 148 + 2660 = 2808. The frame count lies 1028 bytes into it, right
    // before the samples at 1032.
    const uint32_t soff = 148 + 140 * 19;
    struct Case
    {
        const char* what;
        std::vector<char> blob;
        long length;
    };
    std::vector<Case> cases;
    // A negative len stands for the whole vector. Passing another length claims fewer bytes than
    // the vector holds, as for a blob cut off in transit.
    auto add = [&](const char* what, std::vector<char> b, long len = -1) {
        cases.push_back({what, b, len < 0 ? long(b.size()) : len});
    };
    add("not IMP_",
        [&]
        {
            auto b = good;
            b[3] = 'X';
            return b;
        }());
    add("shorter than header", good, 19);
    add("C beyond the bytes held", good, long(good.size()) - 1);
    add("C of 0xFFFFFFFF",
        [&]
        {
            auto b = good;
            putLE(b, 16, 0xFFFFFFFFu);
            return b;
        }());
    // The stream unpacks to 4240 bytes. This case declares 4244 and the next 4236, so a reader has
    // to refuse a mismatch in either direction.
    add("S larger than the stream",
        [&]
        {
            auto b = good;
            putLE(b, 12, uint32_t(inner.size() + 4));
            return b;
        }());
    add("S smaller than the stream",
        [&]
        {
            auto b = good;
            putLE(b, 12, uint32_t(inner.size() - 4));
            return b;
        }());
    add("S of 0xFFFFFFFF",
        [&]
        {
            auto b = good;
            putLE(b, 12, 0xFFFFFFFFu);
            return b;
        }());
    add("damaged stream",
        [&]
        {
            auto b = good;
            // Starts past the 20-byte header, so the sizes stay valid and the damage is confined
            // to the packed stream. XOR with a nonzero value changes each byte it touches.
            for (size_t i = 30; i < 60 && i < b.size(); ++i)
                b[i] ^= 0x5A;
            return b;
        }());
    // The count is the word at 144. With 20 rows the layout would need 140 bytes more than the
    // block has; 0x80000000 in the next case is the lowest negative number when read as signed.
    add("count too large", withInner(144, 20));
    add("count negative", withInner(144, 0x80000000u));
    // One frame too many reaches just 4 bytes past the end, the smallest possible overrun.
    // 0xFFFFFFFF in the next case reads as -1 when signed.
    add("frames too large", withInner(soff + 1028, 101));
    add("frames 0xFFFFFFFF", withInner(soff + 1028, 0xFFFFFFFFu));
    // This offset equals the block size, so it points just behind the last byte. The 0xFFFFFFF0
    // below is close enough to the top that adding 16 or more in 32 bits would wrap to a small,
    // plausible number.
    add("parameter offset outside", withInner(132, uint32_t(inner.size())));
    add("sample offset outside", withInner(136, 0xFFFFFFF0u));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CImpulsePreset p;
        EXPECT_FALSE(p.setPresetChunk(c.blob.data(), c.length));
        EXPECT_EQ(p.getSampleLength(), 0);
        EXPECT_EQ(p.getNumParemeters(), 0);
        EXPECT_STREQ(p.getIRSamplePath(), "");
    }
    // The counterpart to the cases above: the same blob loads when unchanged, and also after an
    // unmodified trip through repack, so the refusals come from the damage and not from the
    // repacking. The temporary vector lives until the call has returned.
    CImpulsePreset p;
    EXPECT_TRUE(p.setPresetChunk(good.data(), long(good.size())));
    EXPECT_TRUE(p.setPresetChunk(repack(inner, uint32_t(inner.size())).data(),
                                 long(repack(inner, uint32_t(inner.size())).size())));
}

// ---- pre-processor ----

CImpulsePreProcessor::PARAMETER_SET flatSet(float pitch)
{
    // The release runs over the whole length from level 1 to level 1, so the gain stays 1 and the
    // pitch test sees resampling alone.
    CImpulsePreProcessor::PARAMETER_SET s;
    s.pitchFactor = pitch;
    s.attackTime = 0;
    s.attackLevel = 1;
    s.releaseTime = 1;
    s.releaseLevel = 1;
    return s;
}

TEST(ImpulsePreProcessor, PitchFactorSetsLengthAndReadsInterpolated)
{
    std::vector<float> l(1000), r(1000);
    // On a ramp, linear interpolation at a position returns that position, so the expected value
    // is known for fractional steps too. The right channel is negated to expose a mix-up.
    for (int i = 0; i < 1000; ++i)
    {
        l[i] = float(i);
        r[i] = -float(i);
    }
    float* data[2] = {l.data(), r.data()};
    for (float pitch : {1.0f, 2.0f, 0.5f, 1.5f})
    {
        CImpulsePreProcessor pre(data, 1000, flatSet(pitch));
        const int64_t n = pre.getApproxImpulseLenth();
        // The length is cut down, not rounded: pitch 1.5 gives 1000 / 1.5 = 666.67 and so 666
        // frames.
        EXPECT_EQ(n, int64_t(1000 / pitch));
        std::vector<float> ol(n), orr(n);
        pre.process(ol.data(), orr.data(), long(n));
        for (int64_t k = 0; k < n; ++k)
        {
            const double pos = k * double(pitch);
            // At pitch 0.5 there are 2000 outputs. Number 1997 reads position 998.5 and gives
            // 998.5, while 1998 and 1999 read 999 and 999.5, lack a second sample and give 0.
            const double want = pos + 1 < 1000 ? pos : 0.0; // the last source sample has no successor
            ASSERT_NEAR(ol[k], want, 1e-3) << pitch << " " << k;
            ASSERT_NEAR(orr[k], -want, 1e-3);
        }
    }
}

TEST(ImpulsePreProcessor, EnvelopeShapes)
{
    const int n = 1001;
    // With an input of ones the output is the envelope itself. The length of 1001 puts index 500
    // exactly in the middle.
    std::vector<float> ones(n, 1.0f);
    float* data[2] = {ones.data(), ones.data()};
    auto run = [&](CImpulsePreProcessor::PARAMETER_SET s)
    {
        CImpulsePreProcessor pre(data, n, s);
        std::vector<float> l(n), r(n);
        pre.process(l.data(), r.data(), n);
        return l;
    };
    // Default envelope: no attack, linear fade from 1 to 0 over the whole response.
    CImpulsePreProcessor::PARAMETER_SET def;
    def.attackLevel = 1;
    def.releaseTime = 1;
    std::vector<float> g = run(def);
    EXPECT_FLOAT_EQ(g[0], 1.0f);
    EXPECT_NEAR(g[500], 0.5f, 2e-3);
    EXPECT_NEAR(g[999], 0.0f, 3e-3);
    // Attack over the whole length from 0.2 to 0.8; the release level is never reached.
    CImpulsePreProcessor::PARAMETER_SET atk;
    atk.startLevel = 0.2f;
    atk.attackTime = 1;
    atk.attackLevel = 0.8f;
    atk.releaseTime = 0;
    atk.releaseLevel = 0.0f;
    g = run(atk);
    EXPECT_FLOAT_EQ(g[0], 0.2f);
    EXPECT_NEAR(g[500], 0.5f, 2e-3);
    EXPECT_NEAR(g[999], 0.8f, 2e-3);
    // Curves bend the segment but keep its ends.
    for (float k : {-20.0f, -2.9f, 0.0f, 1.0f, 20.0f})
    {
        EXPECT_FLOAT_EQ(CImpulsePreProcessor::curve(0.0f, k), 0.0f) << k;
        EXPECT_FLOAT_EQ(CImpulsePreProcessor::curve(1.0f, k), 1.0f) << k;
    }
    // A positive curve value pulls the middle below the straight line, a negative one lifts it
    // above.
    EXPECT_LT(CImpulsePreProcessor::curve(0.5f, 5.0f), 0.5f);
    EXPECT_GT(CImpulsePreProcessor::curve(0.5f, -5.0f), 0.5f);
}
} // namespace
