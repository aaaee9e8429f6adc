// Feeds arbitrary bytes to the "ppCh" reader. A rejected chunk must leave every value as it was; an
// accepted one must leave every value inside its range.
#include "core/params/PropertyManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Hands the id back unchanged, so the converter path of the reader runs with the ids exactly as
// the input spells them.
struct SameId : Arvo::CPropertyManager::IIDConverter
{
    const char* convertID(const char* id) override { return id; }
};

// Columns run minimum, maximum, initial value, default, automatable, curve, unit type and numeric
// id. The ranges differ and one row has a curve of 30, so a value that is legal for one row can be
// out of range for another.
const Arvo::ParameterPropertySetup kRows[] = {
    {"#FX#kPad1FX0DelayTime", "DelayTime", "DelayTime", 0.01f, 1000.f, 137.f, 137.f, true, 0.f, 0, 0},
    {"#FX#kPad1FX0DelayFeedback", "Feedback", "DelayFB", 0.f, 1.f, 0.5f, 0.5f, true, 0.f, 1, 1},
    {"#FX#kPad1FX0EQ1_Freq", "EQ1 Freq", "EQ1 Freq.", 20.f, 18000.f, 220.f, 220.f, true, 30.f, 5, 2},
    {"_kInputGain", "Input Gain", "Input Gain", 0.f, 2.f, 1.f, 1.f, true, 0.f, 3, 0x0049474E},
    {"kBypass", "Bypass", "Bypass", 0.f, 1.f, 0.f, 0.f, true, 0.f, 8, 0x62797073},
};

struct Target
{
    Target()
    {
        for (const auto& row : kRows)
            manager.CreateProperty(&row);
    }
    Arvo::CPropertyManager manager;
};

std::vector<float> values(const Arvo::CPropertyManager& m)
{
    std::vector<float> out;
    for (int i = 0; i < m.getPropertyCount(); ++i)
        out.push_back(m.getProperty(i)->getCurrentValue());
    return out;
}

void check(Arvo::CPropertyManager& m, bool accepted, const std::vector<float>& before)
{
    const std::vector<float> after = values(m);
    // Compares bits, not numbers: a refused chunk that turned 0 into -0 would count as a change
    // too.
    if (!accepted && std::memcmp(after.data(), before.data(), after.size() * sizeof(float)) != 0)
        std::abort();
    for (int i = 0; i < m.getPropertyCount(); ++i)
    {
        const Arvo::ParameterProperty* p = m.getProperty(i);
        const float v = p->getCurrentValue();
        // Written as a negated "inside" test because comparisons with NaN are false; "v < min || v
        // > max" would let NaN through.
        if (!(v >= p->getMin() && v <= p->getMax())) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once and kept between inputs, which is why the values must go back to their defaults
    // below: otherwise a result would depend on the inputs run earlier.
    static Target target;
    Arvo::CPropertyManager& m = target.manager;
    m.setAllParamsToDefault();
    // An exact-size copy, so any read past the input is caught.
    std::vector<char> bytes(data, data + size);
    SameId same;

    std::vector<float> before = values(m);
    check(m, m.setChunkWithConverter(bytes.data(), bytes.size(), &same), before);
    // The first reader may have accepted the bytes and moved values, so the reference is taken
    // again before the second one runs.
    before = values(m);
    check(m, m.setChunk(bytes.data(), bytes.size(), 2, {0x62797073}, nullptr), before);
    return 0;
}
