#pragma once
// A value box that shows when it is disabled: its text under a dark veil.
// Thread contract: as Pavo_TextEdit (main thread, except parameterChanged).

#include "gui/text/Pavo_TextEdit.h"

namespace Pavo
{

class Pavo_TextEditWithDisabling : public Pavo_TextEdit
{
public:
    // The veil over a disabled box.
    static constexpr uint8_t kVeilAlpha = 135;

    using Pavo_TextEdit::Pavo_TextEdit;
    ~Pavo_TextEditWithDisabling() override = default;

    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new Pavo_TextEditWithDisabling(*this); }
    const char* getClassName() const override { return "Pavo_TextEditWithDisabling"; }
};

} // namespace Pavo
