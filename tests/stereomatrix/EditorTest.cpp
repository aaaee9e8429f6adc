// Spreadly's editor in a headless window, inside the editor shell of a real instance: the five dials
// where the layout puts them, each dragged or typed into to set its parameter, and the views
// following a state load. A screenshot goes to the build folder.

#include "tests/widgets/EffectEditorFixture.h"

#include "core/plugin/BundleHooks.h"
#include "effects/stereomatrix/StereoMatrixEditor.h"
#include "effects/stereomatrix/StereoMatrixEffect.h"
#include "gui/text/Pavo_TextEdit.h"
#include "widgets/knobs/Pavo_AnimKnob.h"

using Pavo::CFXStereoMatrixEditor;
using Pavo::CRect;

namespace
{
struct MatrixEditorFixture : EditorTest::EffectEditorFixture<CFXStereoMatrixEditor>
{
    void SetUp() override
    {
        ASSERT_STREQ(getPluginName(), "Spreadly");
        EffectEditorFixture::SetUp();
    }
};

// Where each row's knob and value box stand, and the frames of its filmstrip.
struct Layout
{
    int row;
    double knobX, knobY, boxX, boxY;
    long frames;
};
constexpr Layout kLayout[] = {
    {CFXStereoMatrix::kDelayLeft, 193, 111, 238, 155, 65},  {CFXStereoMatrix::kDelayRight, 465, 111, 402, 155, 65},
    {CFXStereoMatrix::kMonoLevel, 166, 273, 218, 257, 65},  {CFXStereoMatrix::kStereoLevel, 492, 273, 422, 257, 65},
    {CFXStereoMatrix::kMatrixMix, 280, 152, 320, 277, 128},
};
} // namespace

TEST_F(MatrixEditorFixture, FiveDialsWithValueBoxesWhereTheLayoutPutsThem)
{
    EXPECT_STREQ(editor->getClassName(), "CFXStereoMatrixEditor");
    for (const char* type : {"CFXStereoMatrixEditor", "CFXGenericEditor", "CViewContainer", "CView"})
        EXPECT_TRUE(editor->isTypeOf(type)) << type;
    for (const Layout& l : kLayout)
    {
        SCOPED_TRACE(l.row);
        auto* knob = controlOn<Pavo::Pavo_AnimKnob>("Pavo_AnimKnob", l.row);
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->getViewSize().left, l.knobX);
        EXPECT_EQ(knob->getViewSize().top, l.knobY);
        EXPECT_EQ(knob->getFrameCount(), l.frames);
        auto* box = controlOn<Pavo::Pavo_TextEdit>("Pavo_TextEdit", l.row);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getViewSize(), CRect(l.boxX, l.boxY, l.boxX + 60, l.boxY + 14));
    }
    screenshot("spreadly-editor", true);
}

TEST_F(MatrixEditorFixture, EveryDialAndValueBoxSetsItsParameter)
{
    for (const Layout& l : kLayout)
    {
        SCOPED_TRACE(l.row);
        auto* knob = controlOn<Pavo::Pavo_AnimKnob>("Pavo_AnimKnob", l.row);
        const CRect r = knob->getViewSize();
        const double x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        // Down first: the mix starts at its top.
        const float before = row(l.row)->getCurrentValue();
        window.mouseDown(x, y, Pavo::kMouseLeft);
        for (int i = 1; i <= 4; ++i) window.mouseMoved(x, y + 15 * i, Pavo::kMouseLeft);
        window.mouseUp(x, y + 60, Pavo::kMouseLeft);
        clock.advance(30);
        const float dragged = row(l.row)->getCurrentValue();
        if (before > row(l.row)->getMin())
        {
            EXPECT_LT(dragged, before);
        }
        else
        {
            EXPECT_EQ(dragged, before);
        }
        // Typed into the value box.
        const CRect b(l.boxX, l.boxY, l.boxX + 60, l.boxY + 14);
        window.mouseDown((b.left + b.right) / 2, (b.top + b.bottom) / 2, Pavo::kMouseLeft | Pavo::kMouseDoubleClick);
        ASSERT_NE(window.textField(), nullptr);
        const bool mix = l.row == CFXStereoMatrix::kMatrixMix;
        window.textField()->type(mix ? "50" : "12.5"); // the mix is typed in percent
        window.textField()->press(Pavo::VKEY_RETURN);
        clock.advance(30);
        EXPECT_NEAR(row(l.row)->getCurrentValue(), mix ? 0.5f : 12.5f, 1e-4);
    }
}

TEST_F(MatrixEditorFixture, ViewsFollowAStateLoad)
{
    const float values[] = {20.f, 5.f, 0.f, 200.f, 0.25f};
    std::vector<char> copy = stateOfAnotherInstance([&](auto otherRow) {
        for (int r = 0; r < CFXStereoMatrix::kNumRows; ++r) otherRow(r)->setValue(values[r]);
    });
    ASSERT_FALSE(copy.empty());
    ASSERT_TRUE(instance->setDataChunk(copy.data(), long(copy.size())));
    clock.advance(500);
    for (const Layout& l : kLayout)
    {
        SCOPED_TRACE(l.row);
        EXPECT_NEAR(row(l.row)->getCurrentValue(), values[l.row], 1e-5);
        auto* knob = controlOn<Pavo::Pavo_AnimKnob>("Pavo_AnimKnob", l.row);
        EXPECT_NEAR(knob->getShownValue(), float(row(l.row)->getCurrentValue_normalized()), 0.01f);
    }
    // Closed and reopened, the effect keeps the one view.
    shell->close();
    ASSERT_TRUE(shell->open(&window));
    EXPECT_EQ(shell->getEffectView(), editor);
}
