/*
 * Plays back queued answers in the order they were added, one for each choose() call, and keeps
 * the requests for later inspection.
 */
#include "platform/ui/headless/HeadlessFileChooser.h"

namespace PlatformUI
{

HeadlessFileChooser& HeadlessFileChooser::instance()
{
    static HeadlessFileChooser chooser;
    return chooser;
}

void HeadlessFileChooser::answer(bool confirmed, std::vector<std::string> paths)
{
    answer([confirmed, paths = std::move(paths)](const Pavo::FileChooserRequest&) {
        return Pavo::FileChooserAnswer{confirmed, paths};
    });
}

Pavo::FileChooserAnswer HeadlessFileChooser::choose(Pavo::CFrame*, const Pavo::FileChooserRequest& request)
{
    asked.push_back(request);
    if (scripts.empty()) return {};
    // Taken off the queue before it runs, so a script may itself queue further answers.
    const Script script = std::move(scripts.front());
    scripts.pop_front();
    return script(request);
}

} // namespace PlatformUI
