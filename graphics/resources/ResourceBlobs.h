#pragma once
// The blobs compiled into a bundle by the resource tool (cmake/ZhResources.cmake): kResource holds the
// bundle's images and factory presets, kFonts2 the two faces every bundle draws its text with.
//
// kResource is referenced weakly: the plug-in core's editors load their pictures from it, and a binary
// without a bundle store (a unit test of the core, a build tool) then simply has none. A store that is
// linked is always taken (zh_add_resource_store forces its symbol in).

extern const unsigned char kResource[] __attribute__((weak));
extern const unsigned long kResource_size __attribute__((weak));
extern const unsigned char kFonts2[];
extern const unsigned long kFonts2_size;

// The bundle store and its size; null and 0 in a binary without one.
inline const unsigned char* bundleResource()
{
    return &kResource_size != nullptr ? kResource : nullptr;
}
inline unsigned long bundleResourceSize()
{
    return &kResource_size != nullptr ? kResource_size : 0;
}
