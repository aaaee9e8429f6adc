#pragma once
// How the editor's update notice hears of its session. Every call comes on the GUI thread, from
// inside COmbrinSession::handleAutoUpdate (which the notice calls from its timer), never from a
// network thread, and none comes after the session's onGUIClosed.

namespace Ombrin
{

class IOmbrinSessionListener
{
public:
    // True when the listener shows the update inside the editor itself; otherwise the session
    // asks with a modal question on getSystemWindow().
    virtual bool isOmbrinHandlerType() = 0;
    virtual void* getSystemWindow() = 0;
    virtual void setUpdateAvailable() = 0;
    // Fraction 0 to 1 of the installer received; several may be folded into the latest.
    virtual void setDownloadProgress(float fraction) = 0;
    // The installer is on the desktop.
    virtual void setDownloadFinished() = 0;
    virtual void setDownloadFailed() = 0;

protected:
    // Never deleted through this interface.
    ~IOmbrinSessionListener() = default;
};

} // namespace Ombrin
