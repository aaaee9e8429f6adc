# The Debian packages the framework builds on.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(AGG REQUIRED IMPORTED_TARGET libagg)
find_package(X11 REQUIRED)
if(NOT X11_Xext_FOUND)
  message(FATAL_ERROR "libXext is missing (Debian: libxext-dev)")
endif()

# Independent references for the tests: Debian's own Python with numpy and scipy.
find_program(ZH_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(ZH_SOX NAMES sox)
