#pragma once
// The rule for names in a namespace that several bundles share: a name already taken gets the
// base name, an underscore and the first counter from 1 that is free ("Name_1", "Name_2"); the
// counter always follows the base name, never an already numbered one.
// On Linux each bundle's classes are its own through symbol visibility; the rule stays for any
// name the platform makes process-wide.

#include <functional>
#include <string>

namespace PlatformUI
{

// isTaken answers whether a name is already registered; the answer is the first free name.
std::string freeClassName(const std::string& baseName, const std::function<bool(const std::string&)>& isTaken);

} // namespace PlatformUI
