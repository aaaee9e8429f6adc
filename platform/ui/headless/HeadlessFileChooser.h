#pragma once
// The headless form of the file chooser: each request is recorded and answered from the test's
// script (confirmed with paths, or cancelled when the script is empty).
// Thread contract: main thread only.

#include "gui/file/IFileChooser.h"

#include <deque>
#include <functional>
#include <vector>

namespace PlatformUI
{

class HeadlessFileChooser : public Pavo::IFileChooser
{
public:
    // The bundle's one headless chooser; HeadlessWindow::install makes it the file chooser.
    static HeadlessFileChooser& instance();

    using Script = std::function<Pavo::FileChooserAnswer(const Pavo::FileChooserRequest&)>;
    void answer(Script script) { scripts.push_back(std::move(script)); }
    void answer(bool confirmed, std::vector<std::string> paths);
    const std::vector<Pavo::FileChooserRequest>& requests() const { return asked; }
    void clear()
    {
        scripts.clear();
        asked.clear();
    }

    Pavo::FileChooserAnswer choose(Pavo::CFrame* frame, const Pavo::FileChooserRequest& request) override;

private:
    std::deque<Script> scripts;
    std::vector<Pavo::FileChooserRequest> asked;
};

} // namespace PlatformUI
