#pragma once
// The headless form of the platform text field: it keeps the editing state a real field would,
// records where it opened, and lets a test type, paste and press keys (also through the window's
// key events, which reach it through its box). Return commits, Escape cancels, as on X11.
// Thread contract: main thread only.

#include "gui/text/IPlatformTextEdit.h"
#include "gui/text/TextFieldModel.h"

#include <string>
#include <vector>

namespace PlatformUI
{

class HeadlessWindow;

struct TextFieldRecord
{
    Pavo::CRect window;
    Pavo::CRect field;
    std::string initialText;
    double fontSize = 0;
    Pavo::CHoriTxtAlign align = Pavo::kLeftText;
};

class HeadlessTextField : public Pavo::IPlatformTextEdit
{
public:
    HeadlessTextField(HeadlessWindow* window, Pavo::IPlatformTextEditCallback* callback);
    ~HeadlessTextField() override;

    const char* getText() override;
    long onKeyDown(const Pavo::PavoKeyCode& key) override;

    // Test input. Each may close the field (and delete it) when it commits or cancels.
    void type(const char* utf8);
    void paste(const char* bytes, size_t length);
    void press(unsigned char virt, unsigned char modifiers = 0);
    const Pavo::TextFieldModel& model() const { return edit; }
    void detach() { window = nullptr; }

private:
    HeadlessWindow* window;
    Pavo::IPlatformTextEditCallback* callback;
    Pavo::TextFieldModel edit;
    char returned[Pavo::TextFieldModel::kMaxBytes + 2] = {};
};

} // namespace PlatformUI
