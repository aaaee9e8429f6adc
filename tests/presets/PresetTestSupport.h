#pragma once
// What the preset tests share: the independent Python reader and writer and alerts answered from a
// script (and, through NamedFX.h, the named stand-in effect).

#include "platform/os/Alert.h"
#include "tests/os/TempHome.h"
#include "tests/presets/NamedFX.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace PresetTest
{

inline std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs tests/presets/fxpreset.py with the arguments (each quoted) and returns what it printed.
inline std::string runPython(const std::vector<std::string>& args)
{
    std::string script = ZH_SOURCE_DIR;
    script.append("/tests/presets/fxpreset.py");
    std::string command = ZH_PYTHON;
    command.append(" ").append(shellQuoted(script));
    for (const std::string& a : args)
        command.append(" ").append(shellQuoted(a));
    return TestSupport::commandOutput(command);
}

// Answers each alert with the next scripted button title ("Ok", "Cancel") and records it; an alert
// beyond the script is answered "Cancel" and counted as unexpected.
class ScriptedAlerts
{
public:
    explicit ScriptedAlerts(std::deque<std::string> answers = {}) : answers_(std::move(answers))
    {
        previous_ =
            Platform::OS::setAlertHandler([this](const Platform::OS::AlertRequest& r) { return answer(r); });
    }
    ~ScriptedAlerts() { Platform::OS::setAlertHandler(previous_); }
    ScriptedAlerts(const ScriptedAlerts&) = delete;
    ScriptedAlerts& operator=(const ScriptedAlerts&) = delete;

    void script(std::deque<std::string> answers) { answers_ = std::move(answers); }
    std::vector<Platform::OS::AlertRequest> asked;
    int unexpected = 0;

private:
    int answer(const Platform::OS::AlertRequest& request)
    {
        asked.push_back(request);
        std::string choice = "Cancel";
        if (answers_.empty())
            ++unexpected;
        else
        {
            choice = answers_.front();
            answers_.pop_front();
        }
        for (size_t i = 0; i < request.buttons.size(); ++i)
            if (request.buttons[i] == choice) return static_cast<int>(i);
        return -1;
    }

    std::deque<std::string> answers_;
    Platform::OS::AlertHandler previous_;
};

} // namespace PresetTest
