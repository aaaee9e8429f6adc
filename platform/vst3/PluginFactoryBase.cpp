/*
 * Implements a reference-counted factory over a list of registered classes. Each entry pairs a
 * copied class record with a create function and its context; the describing methods read the
 * record by index, and createInstance finds it by class id and calls the function. Classes must be
 * registered before a host can see them.
 */
#include "platform/vst3/PluginFactoryBase.h"

#include <cstring>

namespace Steinberg
{
CPluginFactory* gPluginFactory = nullptr;

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
    // The check keeps the destruction of one factory from clearing a pointer that already names
    // another.
    if (gPluginFactory == this) gPluginFactory = nullptr;
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction create, void* context)
{
    if (info == nullptr || create == nullptr || isClassRegistered(info->cid)) return false;
    // The record is copied, so the caller's may go away; context is kept as a bare pointer and
    // must stay valid for later createInstance calls.
    classes.push_back(Entry{*info, create, context});
    return true;
}

bool CPluginFactory::isClassRegistered(const char* cid) const
{
    for (const Entry& e : classes)
        if (std::memcmp(e.info.cid, cid, sizeof(TUID)) == 0) return true;
    return false;
}

tresult CPluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (obj == nullptr) return kInvalidArgument;
    // IPluginFactory3 is not answered, so such a request ends in kNoInterface.
    if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, IPluginFactory::iid) ||
        iidEqual(iid, IPluginFactory2::iid))
    {
        *obj = static_cast<IPluginFactory2*>(this);
        addRef();
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 CPluginFactory::addRef()
{
    return ++refCount;
}

uint32 CPluginFactory::release()
{
    // Kept in a local because refCount no longer exists after the delete.
    const uint32 left = --refCount;
    if (left == 0) delete this;
    return left;
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr) return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 CPluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    if (info == nullptr) return kInvalidArgument;
    if (index < 0 || index >= countClasses()) return kInvalidArgument;
    // The records are different types, so the shared fields are copied one by one.
    const PClassInfo2& c = classes[index].info;
    std::memcpy(info->cid, c.cid, sizeof(TUID));
    info->cardinality = c.cardinality;
    std::memcpy(info->category, c.category, sizeof(info->category));
    std::memcpy(info->name, c.name, sizeof(info->name));
    return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (info == nullptr) return kInvalidArgument;
    if (index < 0 || index >= countClasses()) return kInvalidArgument;
    *info = classes[index].info;
    return kResultOk;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr) return kInvalidArgument;
    for (const Entry& e : classes)
    {
        if (std::memcmp(e.info.cid, cid, sizeof(TUID)) != 0) continue;
        FUnknown* made = e.create(e.context);
        if (made == nullptr) return kOutOfMemory;
        // If create returns an object with count 1, a successful query makes it 2 and the release
        // leaves the caller's 1; after a failed query the release destroys the object.
        const tresult r = made->queryInterface(iid, obj);
        made->release(); // the creation reference; the query holds its own
        if (r != kResultOk)
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}
} // namespace Steinberg
