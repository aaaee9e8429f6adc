#pragma once
// Modal questions and notices shown outside the editor, and opening web pages. Every alert blocks
// the calling thread (the host's main thread) until it is answered; tests answer through
// Platform::OS::setAlertHandler. Formats are ours: a finished message is shown as it stands, so a
// '%' in a path or name stays an ordinary character.

namespace Pavo
{
class CFrame;
}

// The kinds of ShowMessageBox.
enum MessageBoxKind
{
    kMessageBoxOk = 0,       // "Ok" (1); so is any kind not listed here
    kMessageBoxNoYes = 1,    // "No", "Yes" (0 or 1)
    kMessageBoxCancelOk = 2, // "Cancel", "Ok" (0 or 1)
};

// The first button is the default; an alert closed unanswered counts as the first. Main thread; blocks.
int ShowMessageBox(int kind, const char* title, const char* message);

namespace Core::OsxSpecific
{
int ShowMessageBox(int kind, const char* title, const char* message);
}

// Ok only; 1. Main thread; blocks.
int showMessageBox_OK(const char* title, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Cancel (the default) or Ok: 0 or 1. Main thread; blocks.
int showMessageBox_OK_CANCEL(const char* title, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

namespace bAudio
{

// Accepted for the callers' sake; every box is Ok/Cancel.
enum MessageBoxType : int
{
    kMessageBoxOk = 0,
    kMessageBoxOkCancel = 1,
    kMessageBoxYesNo = 2
};

// Cancel/Ok whatever the frame and box type: 0 or 1. Main thread; blocks.
int MessageBoxModal(Pavo::CFrame* frame, int boxType, const char* title, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Quarn_MessageBox on a formatted message.
int MessageBoxModal(int flags, const char* buttons, const char* title, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

} // namespace bAudio

// Alert level from flags: 0x40000 note, else 0x20000 caution, else 0x10000 stop, else plain.
enum
{
    kQuarnNoteLevel = 0x40000,
    kQuarnCautionLevel = 0x20000,
    kQuarnStopLevel = 0x10000
};

// buttons: up to three titles joined by '|': default, alternate, other ("OK" when none). Returns 1
// for the default, 0 for the alternate or an alert closed unanswered, 2 for the other. Main thread.
int Quarn_MessageBox(int flags, const char* buttons, const char* title, const char* message);

namespace Core::System
{

enum MessageBoxType : int
{
    kMessageBoxOk = 0,
    kMessageBoxOkCancel = 1,
    kMessageBoxYesNo = 2
};

// Cancel/Ok whatever the window and box type: 0 or 1. Main thread; blocks.
int MessageBoxModal(void* window, int boxType, const char* title, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Opens an http or https address in the user's browser; anything else is ignored. Main thread;
// returns at once.
void showURL(const char* address);

} // namespace Core::System
