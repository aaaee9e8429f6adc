// Sends a parameter's value to a context field as a packet whenever the parameter changed. Main thread.
#pragma once

#include "platform/aax/AAX.h"

#include <string>
#include <vector>

class AAX_IController;
class AAX_CParameterManager;

class AAX_CPacketDispatcher
{
public:
    // The packet: the parameter's normalised value as a 4-byte float.
    void RegisterPacket(AAX_CParamID id, AAX_CFieldIndex field);
    // Marks the packets of a parameter as due.
    void SetDirty(AAX_CParamID id);
    // Posts every due packet through the controller.
    AAX_Result Dispatch(const AAX_CParameterManager& parameters, AAX_IController* controller);

private:
    struct Packet
    {
        std::string id;
        AAX_CFieldIndex field;
        bool dirty;
    };
    std::vector<Packet> packets_;
};
