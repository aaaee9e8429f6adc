#pragma once
// Data another program drops on an editor, made safe before any view sees it: a URI list turned
// into local file paths, and a text cleaned. Both are bounded; anything doubtful is left out.
// Thread contract: any thread; pure functions.

#include <cstddef>
#include <string>
#include <vector>

namespace PlatformUI
{

// Limits on what a drop may bring in.
constexpr size_t kMaxDropBytes = 1u << 20;
constexpr size_t kMaxDropText = 64u * 1024u;
constexpr size_t kMaxDropFiles = 256;
constexpr size_t kMaxDropPath = 4096;

// The local file paths of a text/uri-list (RFC 2483: one URI a line, '#' lines are comments).
// Only file URIs of this host (empty host, "localhost" or localHost) are kept, percent-decoded; a
// URI with a bad escape, a control character, a NUL, invalid UTF-8, a relative or over-long path
// is skipped.
std::vector<std::string> fileNamesFromUriList(const char* bytes, size_t length, const std::string& localHost);

// A dropped text as one cleaned line of valid UTF-8 (see cleanTypedText), at most kMaxDropText bytes;
// plain text of unknown encoding is read as UTF-8 too, its invalid sequences dropped.
std::string textFromDrop(const char* bytes, size_t length);

// This machine's host name, for telling local file URIs from remote ones.
std::string localHostName();

} // namespace PlatformUI
