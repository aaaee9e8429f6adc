/*
 * Passes a path or address straight to the platform's opener.
 */
#include "core/files/Open.h"

#include "platform/os/Opener.h"

int runProcess(const char* pathOrAddress)
{
    Platform::OS::openItem(pathOrAddress);
    return 0;
}
