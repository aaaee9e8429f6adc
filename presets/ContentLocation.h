#pragma once
// Each effect's content folder (its presets live there), one preference per effect name in the
// suite's domain; the default lies in the application-support folder under "Tollan/Zuvo Holm/".

// The effect's root; never null, empty only when no application-support folder can be had. With
// no root stored yet the default is stored, so every instance of the effect finds the same folder.
// The text stays valid until this thread's next call. Main thread (also the effect's default set-up);
// reads and may write the preferences file.
const char* getContentLocationRoot(const char* effectName);

// Stores path as the effect's root; false for an empty path, one the preference reader could not
// give back whole (260 bytes or more), or a failed write. Main thread; writes the preferences file.
bool setContentLocationRoot(const char* effectName, const char* path);
