#pragma once
// The blobs compiled into a bundle by the resource tool (cmake/ZhResources.cmake): kResource holds the
// bundle's images and factory presets, kFonts2 the two faces every bundle draws its text with.

extern const unsigned char kResource[];
extern const unsigned long kResource_size;
extern const unsigned char kFonts2[];
extern const unsigned long kFonts2_size;
