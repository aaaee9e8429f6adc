// The content-location view through the headless window, in a home of the test's own: its layout,
// a click outside the buttons, and a folder chosen with Select stored with one trailing '/'.

#include "../gui/GuiTestSupport.h"
#include "../os/TempHome.h"

#include "platform/os/Alert.h"
#include "platform/ui/headless/HeadlessFileChooser.h"
#include "presets/ContentLocation.h"
#include "presets/ContentLocationView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace GuiTest;
using Pavo::CContentLocationView;

namespace
{
class ContentLocationViewTest : public TestSupport::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        PlatformUI::HeadlessFileChooser::instance().clear();
        previous = Platform::OS::setAlertHandler([this](const Platform::OS::AlertRequest& r) {
            alerts.push_back(r.title + ": " + r.message);
            return 1;
        });
    }
    void TearDown() override
    {
        Platform::OS::setAlertHandler(previous);
        PlatformUI::HeadlessFileChooser::instance().clear();
        TempHome::TearDown();
    }
    Platform::OS::AlertHandler previous;
    std::vector<std::string> alerts;
};
} // namespace

TEST_F(ContentLocationViewTest, SelectStoresTheFolderWithOneSlashAndOtherClicksChangeNothing)
{
    HeadlessFixture fx(420, 80);
    auto* view = new CContentLocationView(CRect(10.3, 5, 400, 60), "Testverb");
    fx.frame->addView(view);
    EXPECT_EQ(view->getPathRect(), CRect(10.5, 19.5, 399.5, 32.5));
    EXPECT_EQ(view->getSelectRect(), CRect(10.5, 35.5, 110.5, 49.5));
    EXPECT_EQ(view->getOpenRect(), CRect(113.5, 35.5, 213.5, 49.5));
    const std::string before = getContentLocationRoot("Testverb");
    EXPECT_NE(before.find("Tollan/Zuvo Holm/Testverb"), std::string::npos);

    // Outside both buttons: handled, nothing asked, nothing stored.
    EXPECT_EQ(view->onMouseDown(CPoint(300, 40), Pavo::kMouseLeft), Pavo::kMouseHandled);
    EXPECT_TRUE(PlatformUI::HeadlessFileChooser::instance().requests().empty());
    // Cancel keeps the root.
    PlatformUI::HeadlessFileChooser::instance().answer(false, {});
    EXPECT_EQ(view->onMouseDown(CPoint(20, 40), Pavo::kMouseLeft), Pavo::kMouseHandled);
    EXPECT_EQ(getContentLocationRoot("Testverb"), before);
    EXPECT_TRUE(alerts.empty());

    const std::string chosen = home + "/My \"Presets\"";
    PlatformUI::HeadlessFileChooser::instance().answer(true, {chosen});
    view->onMouseDown(CPoint(20, 40), Pavo::kMouseLeft);
    EXPECT_EQ(PlatformUI::HeadlessFileChooser::instance().requests().back().folder, before);
    EXPECT_EQ(getContentLocationRoot("Testverb"), chosen + "/");
    EXPECT_EQ(alerts, std::vector<std::string>{"Information: Don't forget to reload the plugin"});
    // Another effect keeps its own root; the view redraws with the glow fading.
    EXPECT_EQ(std::string(getContentLocationRoot("Otherverb")).find(chosen), std::string::npos);
    fx.frame->idle();
    ASSERT_NE(fx.window.sink().lastFrame(), nullptr);
    EXPECT_TRUE(view->isDirty()); // still fading
    std::filesystem::create_directories(ZH_SCREENSHOT_DIR);
    EXPECT_TRUE(fx.window.sink().writeLastFramePNG((std::string(ZH_SCREENSHOT_DIR) + "/content-location.png").c_str()));
}
