#pragma once
// The process-wide test home (ZhTest::TempHome) lives in tests/support; this name stays for the
// tests that include it from here.
#include "tests/support/TempHome.h"
