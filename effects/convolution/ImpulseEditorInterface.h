#pragma once

// What the convolution editor's picker and envelope view call on the effect. Main thread.
class IImpulseEditorInterface
{
public:
    virtual ~IImpulseEditorInterface() = default;
    virtual bool loadImpulseFromFile(const char* path) = 0;
    virtual void getImpulseData(float** left, float** right, int& length) = 0;
    virtual void endEdit(int row) = 0;
};
