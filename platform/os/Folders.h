#pragma once
// The user's folders after the XDG base-directory and user-dirs rules. Every lookup reads the
// environment afresh, so tests point HOME and XDG_* at a temporary folder.

#include <string>

namespace Platform::OS
{

// $HOME when absolute, else the password database's home; empty when neither is known.
std::string homeFolder();
// $XDG_CONFIG_HOME when absolute, else ~/.config. Not created.
std::string configFolder();
// $XDG_DATA_HOME when absolute, else ~/.local/share. Not created.
std::string dataFolder();
// XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, else $XDG_DESKTOP_DIR, else ~/Desktop;
// created (mode 0777 under the umask) when missing. Empty when no folder can be had.
std::string desktopFolder();

// Creates every missing directory of path (mode 0777 under the umask); true when it is a directory then.
bool makeDirectories(const std::string& path, unsigned mode = 0777);

// The value of one user-dirs.dirs assignment such as "$HOME/Desktop" after the file's quoting
// rules; empty when the line does not assign name or the value is neither absolute nor $HOME-based.
std::string parseUserDirsLine(const std::string& line, const char* name, const std::string& home);

} // namespace Platform::OS
