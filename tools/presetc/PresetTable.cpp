/*
 * Turns a text table of parameter values into a preset file by way of a live effect. The text is
 * first parsed into a list of settings without touching the effect, then the list is applied over
 * the effect's defaults, and the chunk the effect then returns is written behind a header. Each
 * step returns false and puts its reason in a shared error string, to which the outer step adds
 * the table's path. The preset's name comes from the table's file name alone.
 */
#include "tools/presetc/PresetTable.h"

#include "core/params/ParameterProperty.h"
#include "core/params/PropertyManager.h"
#include "core/plugin/InsertFX.h"
#include "presets/PresetFile.h"
#include "presets/PresetNames.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace PresetTable
{

namespace
{

constexpr const char* kTableExtension = ".preset";
constexpr const char* kSlotPrefix = "#FX#kPad1FX0";

std::string lineError(int line, const std::string& why)
{
    return "line " + std::to_string(line) + ": " + why;
}

// Compares the key with each id in turn, both whole and with the slot prefix removed, and returns
// the first match: "DelayFeedback" finds "#FX#kPad1FX0DelayFeedback". A null manager skips the
// loop and gives null, as an unknown key does.
Arvo::ParameterProperty* findParameter(CInsertFX& fx, const std::string& key)
{
    Arvo::CPropertyManager* manager = fx.getPropertyManager();
    for (int i = 0; manager && i < manager->getPropertyCount(); ++i)
    {
        Arvo::ParameterProperty* p = manager->getProperty(i);
        if (!p) continue;
        const std::string id = p->getID();
        if (id == key || (id.rfind(kSlotPrefix, 0) == 0 && id.substr(std::string(kSlotPrefix).size()) == key))
            return p;
    }
    return nullptr;
}

} // namespace

// On failure settings still holds the lines accepted before the bad one, so callers must go by the
// return value.
bool parseTable(const std::string& text, std::vector<Setting>& settings, std::string& error)
{
    settings.clear();
    std::istringstream lines(text);
    std::string line;
    std::set<std::string> seen;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        // The comment is cut before the line is split into words, so "Key 0.35 # note" leaves just
        // two. Lines left blank are skipped but still counted, which keeps error numbers in step
        // with the file.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string key, value, extra;
        if (!(words >> key)) continue;
        // The comma operator stores the message and then returns false.
        if (!(words >> value)) return error = lineError(number, "'" + key + "' has no value"), false;
        if (words >> extra) return error = lineError(number, "unexpected '" + extra + "'"), false;
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        // The whole word must be used up: "abc" stops at its start and "0.35x" leaves "x" unread,
        // so both are refused. The finite test catches "inf", "nan" and overflows such as "1e999",
        // which strtod accepts.
        if (end == value.c_str() || *end || !std::isfinite(v))
            return error = lineError(number, "'" + value + "' is not a number"), false;
        if (!seen.insert(key).second) return error = lineError(number, "'" + key + "' given twice"), false;
        settings.push_back({key, v, number});
    }
    return true;
}

// Once beginSetProgram has been called, errors leave the loop by break and not by return, so that
// endSetProgram is always reached. Settings before the failing one stay applied to the effect.
bool applyTable(CInsertFX& fx, const std::vector<Setting>& settings, std::string& error)
{
    Arvo::CPropertyManager* manager = fx.getPropertyManager();
    if (!manager) return error = "the effect has no parameters", false;
    manager->beginSetProgram();
    manager->setAllParamsToDefault();
    bool ok = true;
    for (const Setting& s : settings)
    {
        Arvo::ParameterProperty* p = findParameter(fx, s.key);
        if (!p)
        {
            error = lineError(s.line, "no parameter '" + s.key + "' in " + fx.getEffectName());
            ok = false;
            break;
        }
        // The parameter holds a float, so a bound such as 0.96 is the float nearest to it: the value
        // is compared as the float it will be stored as, or a table could not name its own maximum.
        const float value = static_cast<float>(s.value);
        // Both bounds are allowed. As a float 0.96 is about 0.95999998, so the double 0.96 would
        // compare as greater than a maximum of 0.96.
        if (value < p->getMin() || value > p->getMax())
        {
            std::ostringstream why;
            why << "'" << s.key << "' " << s.value << " lies outside " << p->getMin() << " to "
                << p->getMax();
            error = lineError(s.line, why.str());
            ok = false;
            break;
        }
        p->setValue(value);
    }
    manager->endSetProgram();
    return ok;
}

// "tables/Warm Hall.preset" gives "Warm Hall".
std::string presetNameOf(const std::string& tablePath)
{
    const size_t slash = tablePath.rfind('/');
    std::string file = slash == std::string::npos ? tablePath : tablePath.substr(slash + 1);
    const std::string ext = kTableExtension;
    // The size test also refuses a file called just ".preset", which would leave an empty name,
    // and keeps the subtraction from wrapping below zero.
    if (file.size() <= ext.size() || file.compare(file.size() - ext.size(), ext.size(), ext) != 0) return "";
    file.erase(file.size() - ext.size());
    if (!Presets::isSafePresetName(file) || file.find_first_of("=;") != std::string::npos) return "";
    return file;
}

bool compileTable(CInsertFX& fx, const std::string& tablePath, const std::string& outputFolder,
                  std::string& error)
{
    const std::string name = presetNameOf(tablePath);
    if (name.empty()) return error = tablePath + ": not a usable preset table name", false;
    std::ifstream in(tablePath, std::ios::binary);
    if (!in) return error = tablePath + ": cannot be read", false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::vector<Setting> settings;
    if (!parseTable(text, settings, error) || !applyTable(fx, settings, error))
        return error = tablePath + ": " + error, false;

    char* chunk = nullptr;
    long length = 0;
    fx.getDataChunk(&chunk, length);
    // The pointer and length start as null and 0, so an effect that sets neither is caught here,
    // before the length is narrowed for the header and the writer.
    if (!chunk || length <= 0 || length > Pavo::kPresetMaxBodyLength)
        return error = tablePath + ": the effect gave no chunk", false;
    Pavo::PresetHeader header{};
    Pavo::fillPresetHeader(header, fx.getEffectName(), name.c_str(), static_cast<int32_t>(length));
    const std::string output = outputFolder + "/" + name + Pavo::kPresetExtension;
    if (!Pavo::writePresetFile(output.c_str(), header, chunk, static_cast<int32_t>(length)))
        return error = output + ": cannot be written", false;
    return true;
}

} // namespace PresetTable
