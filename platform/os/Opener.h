#pragma once
// Handing a folder, a file or a web page to the desktop's opener (xdg-open).

namespace Platform::OS
{

// True for an absolute "http://" or "https://" address with a host and no blank or control byte.
bool isWebAddress(const char* text);

// Opens an absolute path or a web address (see isWebAddress) with the opener, the text as its one
// argument, never through a shell; returns at once. False when the text is neither or the opener
// cannot be started. Main thread; may not block.
bool openItem(const char* pathOrAddress);

// The program openItem starts; "xdg-open" unless a test chose another. Null restores the default.
void setOpenerProgram(const char* program);

} // namespace Platform::OS
