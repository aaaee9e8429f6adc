// Two bundles' editors open at once in one process: each bundle has its own copy of the toolkit, so
// neither sees the other's idle list, timers or focus.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace
{

// Owns one dlopen handle and the entry points found through it. If loading fails or a symbol is
// missing, the pointers concerned stay null, so ready() must hold before any of them is called.
struct FakeBundle
{
    explicit FakeBundle(const char* file)
    {
        // RTLD_LOCAL keeps the symbols of one bundle from satisfying lookups of libraries loaded
        // later, which could tie their globals together. RTLD_NOW makes an unresolved symbol fail
        // here, not at a later call.
        handle = dlopen((std::string(ZH_FAKE_BUNDLE_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        open = reinterpret_cast<int (*)()>(dlsym(handle, "fakeBundleOpen"));
        close = reinterpret_cast<void (*)()>(dlsym(handle, "fakeBundleClose"));
        idleListSize = reinterpret_cast<int (*)()>(dlsym(handle, "fakeBundleIdleListSize"));
        addTimer = reinterpret_cast<void (*)()>(dlsym(handle, "fakeBundleAddTimer"));
        timerEntries = reinterpret_cast<int (*)()>(dlsym(handle, "fakeBundleTimerEntries"));
        focus = reinterpret_cast<void (*)()>(dlsym(handle, "fakeBundleFocus"));
        hasFocus = reinterpret_cast<int (*)()>(dlsym(handle, "fakeBundleHasFocus"));
        advance = reinterpret_cast<void (*)(int)>(dlsym(handle, "fakeBundleAdvance"));
        idles = reinterpret_cast<int (*)()>(dlsym(handle, "fakeBundleIdles"));
    }
    ~FakeBundle()
    {
        if (handle) dlclose(handle);
    }
    bool ready() const { return handle && open && close && idleListSize && addTimer && timerEntries && focus && hasFocus && advance && idles; }

    void* handle = nullptr;
    int (*open)() = nullptr;
    void (*close)() = nullptr;
    int (*idleListSize)() = nullptr;
    void (*addTimer)() = nullptr;
    int (*timerEntries)() = nullptr;
    void (*focus)() = nullptr;
    int (*hasFocus)() = nullptr;
    void (*advance)(int) = nullptr;
    int (*idles)() = nullptr;
};

} // namespace

TEST(BundleIsolation, TwoBundlesKeepTheirIdleListsTimersAndFocusApart)
{
    FakeBundle a("gui_fake_bundle_a.so"), b("gui_fake_bundle_b.so");
    ASSERT_TRUE(a.ready()) << dlerror();
    ASSERT_TRUE(b.ready()) << dlerror();
    // Only the entry points leave a bundle: the toolkit's globals stay inside.
    EXPECT_EQ(dlsym(a.handle, "_ZN4Arvo8idleListE"), nullptr);

    ASSERT_EQ(a.open(), 1);
    ASSERT_EQ(b.open(), 1);
    // With a shared list the two open editors would be counted together and both sizes would be 2.
    EXPECT_EQ(a.idleListSize(), 1);
    EXPECT_EQ(b.idleListSize(), 1);

    a.addTimer();
    EXPECT_EQ(a.timerEntries(), 1);
    EXPECT_EQ(b.timerEntries(), 0);

    a.focus();
    EXPECT_EQ(a.hasFocus(), 1);
    EXPECT_EQ(b.hasFocus(), 0);

    // b may have idled already while opening, so its count is compared with this reading and not
    // with zero.
    const int before = b.idles();
    a.advance(50);
    EXPECT_GE(a.idles(), 3);
    EXPECT_EQ(b.idles(), before);

    // The editors are closed while their code is still loaded; the destructors unload the
    // libraries at the end of the test.
    a.close();
    b.close();
}
