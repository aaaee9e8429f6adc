#pragma once
// The reference-counted root of bitmaps, draw contexts, fonts, views and menu items.
// A new object has one reference, its creator's; holders remember and forget, nobody deletes.

namespace Pavo
{

class CBaseObject;

class IMessageResponder
{
public:
    // Main thread. Messages are C strings compared by pointer; 1 means handled.
    virtual long notify(CBaseObject* sender, const char* message) = 0;

protected:
    ~IMessageResponder() = default;
};

class CBaseObject : public IMessageResponder
{
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    long notify(CBaseObject* sender, const char* message) override;
    virtual ~CBaseObject() = default;
    // Any thread: drops one reference and deletes the object when it was the last.
    virtual void forget();
    // Any thread: adds one reference.
    virtual void remember();

    int getNbReference() const { return __atomic_load_n(&nbReference, __ATOMIC_SEQ_CST); }

protected:
    int volatile nbReference = 1;
};

} // namespace Pavo
