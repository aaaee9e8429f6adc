#pragma once
// The base of the construction records editors build their controls from: a kind number for the
// editor's own use and the object the record made.
// Thread contract: main thread only.

namespace Pavo
{

class CView;

class Pavo_ObjectConstructorInfoBase
{
public:
    virtual ~Pavo_ObjectConstructorInfoBase() = default;
    // Builds the control described by the record and keeps it in object.
    virtual CView* createObject() = 0;

    long kind = 0;
    CView* object = nullptr;
};

} // namespace Pavo
