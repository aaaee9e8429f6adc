// Drops from other programs as the toolkit meets them: the items of a drag container, the data of a
// drop made safe (URI lists to local file names, texts cleaned), and drags injected into a headless
// window routed through the frame to the view under them.

#include <gtest/gtest.h>

#include "DropRecorder.h"
#include "GuiTestSupport.h"

#include "platform/ui/common/DragItemContainer.h"
#include "platform/ui/common/DroppedData.h"

#include <cstring>

using namespace GuiTest;
using PlatformUI::DragItemContainer;
using Kind = PlatformUI::DragItemContainer::Kind;

namespace
{

// Every item from first/next, then the type that ended the walk.
std::vector<std::pair<long, std::string>> walk(Pavo::CDragContainer& drag, long& endType)
{
    std::vector<std::pair<long, std::string>> out;
    long size = -1, type = 99;
    for (void* item = drag.first(size, type); item; item = drag.next(size, type))
        out.emplace_back(type, std::string(static_cast<const char*>(item), static_cast<size_t>(size)));
    endType = type;
    EXPECT_EQ(size, 0);
    return out;
}

} // namespace

TEST(DragContainer, ItemsCountsAndTypesFollowTheKindOfDrag)
{
    struct Case
    {
        Kind kind;
        std::vector<std::string> given;
        long count;
        std::vector<long> types; // getType for indexes -1, 0, 1, 2, 3
        std::vector<std::pair<long, std::string>> items;
    };
    const Case cases[] = {
        {Kind::Text, {"hello"}, 1, {-2, 2, -2, -2, -2}, {{2, "hello"}}},
        // One text item, whatever was handed in.
        {Kind::Text, {"one", "two"}, 1, {-2, 2, -2, -2, -2}, {{2, "one"}}},
        {Kind::Files, {"/a", "/b c", "/d"}, 3, {-1, 0, 0, 0, -1}, {{0, "/a"}, {0, "/b c"}, {0, "/d"}}},
        {Kind::Files, {}, 0, {-1, -1, -1, -1, -1}, {}},
        {Kind::Text, {}, 0, {-1, -1, -1, -1, -1}, {}},
        {Kind::Empty, {"ignored"}, 0, {-1, -1, -1, -1, -1}, {}},
    };
    for (const Case& c : cases)
    {
        auto* drag = new DragItemContainer(c.kind, c.given);
        EXPECT_EQ(drag->getCount(), c.count);
        std::vector<long> types;
        for (long i = -1; i <= 3; ++i) types.push_back(drag->getType(i));
        EXPECT_EQ(types, c.types);
        long end = 0;
        EXPECT_EQ(walk(*drag, end), c.items);
        EXPECT_EQ(end, Pavo::kDragTypeEnd);
        // Past the end stays at the end; first starts again.
        long size = 0, type = 0;
        EXPECT_EQ(drag->next(size, type), nullptr);
        EXPECT_EQ(type, Pavo::kDragTypeEnd);
        EXPECT_EQ(walk(*drag, end), c.items);
        drag->forget();
    }
}

TEST(DroppedData, UriListsGiveOnlyLocalFileNamesDecodedSafely)
{
    struct Case
    {
        const char* list;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"file:///tmp/a.wav\r\nfile:///tmp/b.wav\r\n", {"/tmp/a.wav", "/tmp/b.wav"}},
        {"file:///tmp/with%20space%C3%A9.wav", {"/tmp/with space\xc3\xa9.wav"}},
        {"# a comment\r\n\r\n  file:///x  \nfile:/y\n", {"/x", "/y"}},
        {"FILE://localhost/h\r\nfile://testhost/i\r\nfile://TESTHOST/j", {"/h", "/i", "/j"}},
        // Other hosts and schemes are not files of ours.
        {"file://elsewhere/etc/passwd\r\nhttp://example.com/a\r\nsmb://s/x\r\n/plain/path\r\nfile:", {}},
        // Bad escapes, escaped control bytes and invalid UTF-8 skip the URI.
        {"file:///a%zz\r\nfile:///b%4\r\nfile:///c%\r\nfile:///d%00e\r\nfile:///e%0Af\r\nfile:///f%0D\r\n"
         "file:///g%FF\r\nfile:///h%7F\r\nfile:///ok",
         {"/ok"}},
        // A raw control byte inside a line, a relative path and a host without a path.
        {"file:///a\x01" "b\r\nfile:///t\tab\r\nfile:relative\r\nfile://localhost", {}},
        {"file:///q?query#frag\r\nfile:///r%23s", {"/q", "/r#s"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformUI::fileNamesFromUriList(c.list, std::strlen(c.list), "testhost"), c.names) << c.list;

    const std::string withNul("file:///a\0b\r\nfile:///c", 22);
    EXPECT_EQ(PlatformUI::fileNamesFromUriList(withNul.data(), withNul.size(), "testhost"),
              (std::vector<std::string>{"/c"}));
    // Closing NULs some owners send.
    const std::string closing("file:///n\r\n\0\0", 13);
    EXPECT_EQ(PlatformUI::fileNamesFromUriList(closing.data(), closing.size(), ""), (std::vector<std::string>{"/n"}));
}

TEST(DroppedData, ListsAndPathsAreBounded)
{
    std::string many;
    for (size_t i = 0; i < PlatformUI::kMaxDropFiles + 10; ++i) many += "file:///f" + std::to_string(i) + "\r\n";
    EXPECT_EQ(PlatformUI::fileNamesFromUriList(many.data(), many.size(), "").size(), PlatformUI::kMaxDropFiles);

    const std::string longPath = "file:///" + std::string(PlatformUI::kMaxDropPath + 1, 'a');
    EXPECT_TRUE(PlatformUI::fileNamesFromUriList(longPath.data(), longPath.size(), "").empty());
    const std::string tooBig(PlatformUI::kMaxDropBytes + 1, 'a');
    EXPECT_TRUE(PlatformUI::fileNamesFromUriList(tooBig.data(), tooBig.size(), "").empty());
}

TEST(DroppedData, TextsAreCleanedAndCut)
{
    const std::string dirty("h\xc3\xa9llo\tworld\x01\xff\r\nend\x1b", 20);
    EXPECT_EQ(PlatformUI::textFromDrop(dirty.data(), dirty.size()), "h\xc3\xa9llo world  end");
    const std::string huge(PlatformUI::kMaxDropText * 2, 'x');
    EXPECT_EQ(PlatformUI::textFromDrop(huge.data(), huge.size()).size(), PlatformUI::kMaxDropText);
    EXPECT_EQ(PlatformUI::textFromDrop(nullptr, 5), "");
}

TEST(HeadlessDrag, DragsReachTheViewUnderThemAndDropsEndWithTheArrow)
{
    HeadlessFixture f(200, 100);
    auto* left = new DropRecorder(CRect(0, 0, 100, 100));
    auto* right = new DropRecorder(CRect(100, 0, 200, 100));
    f.frame->addView(left);
    f.frame->addView(right);
    auto* drag = new DragItemContainer(Kind::Files, {"/a.wav", "/b.wav"});
    ASSERT_TRUE(f.window.dragEnter(20, 20, drag));
    // The window keeps its own reference for the drag's life.
    drag->forget();
    f.window.dragMove(30, 20);
    f.window.dragMove(150, 20);
    f.window.dragMove(160, 20);
    f.frame->setCursor(Pavo::kCursorHand);
    EXPECT_TRUE(f.window.drop(160, 30));
    EXPECT_EQ(left->events, (std::vector<std::string>{"enter", "move", "leave"}));
    EXPECT_EQ(right->events, (std::vector<std::string>{"enter", "move", "drop", "leave"}));
    EXPECT_EQ(right->count, 2);
    EXPECT_EQ(right->items, (std::vector<std::pair<long, std::string>>{{0, "/a.wav"}, {0, "/b.wav"}}));
    EXPECT_EQ(right->endType, Pavo::kDragTypeEnd);
    ASSERT_FALSE(f.window.cursors().empty());
    EXPECT_EQ(f.window.cursors().back(), Pavo::kCursorDefault);
    EXPECT_FALSE(f.window.getPlatformFrame()->isDragging());

    // A drop the view refuses, and one over no view, answer false.
    right->accept = false;
    auto* text = new DragItemContainer(Kind::Text, {"words"});
    ASSERT_TRUE(f.window.dragEnter(150, 50, text));
    EXPECT_FALSE(f.window.drop(150, 50));
    EXPECT_EQ(right->items, (std::vector<std::pair<long, std::string>>{{2, "words"}}));
    ASSERT_TRUE(f.window.dragEnter(150, 50, text));
    EXPECT_FALSE(f.window.drop(250, 50));
    text->forget();
    // Nothing in progress: moves, leaves and drops do nothing.
    f.window.dragMove(10, 10);
    f.window.dragLeave(10, 10);
    EXPECT_FALSE(f.window.drop(10, 10));
}

TEST(HeadlessDrag, LeavingWithoutADropResetsTheCursorAndOneDragIsInProgressPerBundle)
{
    HeadlessFixture first(200, 100);
    auto* view = new DropRecorder(CRect(0, 0, 200, 100));
    first.frame->addView(view);
    PlatformUI::HeadlessWindow otherWindow(200, 100);
    auto* other = new Pavo::CFrame(CRect(0, 0, 200, 100), &otherWindow, nullptr);
    auto* otherView = new DropRecorder(CRect(0, 0, 200, 100));
    other->addView(otherView);

    auto* drag = new DragItemContainer(Kind::Text, {"t"});
    ASSERT_TRUE(first.window.dragEnter(10, 10, drag));
    EXPECT_FALSE(otherWindow.dragEnter(10, 10, drag));
    EXPECT_TRUE(otherView->events.empty());
    first.frame->setCursor(Pavo::kCursorNotAllowed);
    first.window.dragLeave(300, 10);
    EXPECT_EQ(view->events, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(first.window.cursors().back(), Pavo::kCursorDefault);
    EXPECT_TRUE(otherWindow.dragEnter(10, 10, drag));
    // A frame closing mid-drag lets the next drag in.
    HeadlessFixture::closeFrame(other);
    EXPECT_TRUE(first.window.dragEnter(10, 10, drag));
    first.window.dragLeave(10, 10);
    drag->forget();
}
