#pragma once
// The resource facade: select one blob, fetch entries by name, hand them back, close the blob.
// Main thread only (editor construction, preset restore, load-time initialisers): the selection is
// a pair of unguarded globals.

#include <cstdint>

class CResourceStore2;
namespace Arvo
{
namespace Resource
{
class CResourceStore;
}
} // namespace Arvo

extern CResourceStore2* g_ResourceStore2;
extern Arvo::Resource::CResourceStore* g_ResourceStore;

// Selects a blob; it must stay alive until FreeResources. A second selection replaces the first.
void SetResourcePtr(const void* blob, uint64_t length);
// A buffer of the selected blob's entry (null and length 0 when missing); hand it back with closeResource.
uint8_t* GetResource(const char* name, uint64_t& length);
void closeResource(void* buffer);
// Closes the selection; every buffer still out becomes invalid.
void FreeResources();
// -1 when nothing is selected.
int GetNumberOfResources();
const char* GetResourceName(int index);
