// Our interface declarations against the published facts: vtable slots, interface ids, text conversion.
#include "platform/vst3/AudioProcessor.h"
#include "platform/vst3/Component.h"
#include "platform/vst3/EditController.h"
#include "platform/vst3/Events.h"
#include "platform/vst3/HostApplication.h"
#include "platform/vst3/ParameterChanges.h"
#include "platform/vst3/PlugView.h"
#include "platform/vst3/PluginFactory.h"
#include "platform/vst3/Stream.h"
#include "platform/vst3/UString.h"
#include "platform/vst3/Units.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Itanium ABI: a pointer to a virtual member holds 1 + the byte offset of its vtable slot.
template <typename M> long slotOf(M member)
{
    // Two words are a function word and a this-adjustment. The assertion stops the build on an ABI
    // with another layout, where the decoding below would read nonsense.
    static_assert(sizeof(M) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t raw[2];
    // A pointer to member cannot be cast to an integer, so its bytes are copied out.
    std::memcpy(raw, &member, sizeof raw);
    // With 8-byte pointers, slot 3 is stored as 1 + 24 = 25 and (25 - 1) / 8 gives 3 back. A clear
    // low bit means a plain function address: the method is not virtual, and -1 matches no
    // expected slot.
    return raw[0] & 1 ? (raw[0] - 1) / static_cast<long>(sizeof(void*)) : -1;
}
} // namespace

// EXPECT rather than ASSERT lets one run list every slot that moved. The stringized names tell the
// failures apart.
#define SLOT(cls, method, n) EXPECT_EQ(slotOf(&cls::method), n) << #cls "::" #method

// Callers on the other side of a binary interface reach a method by its index, not its name, so
// inserting, removing or reordering a virtual breaks them without a compile error. Derived
// interfaces continue the numbering of their base: FUnknown fills 0 to 2, so an interface directly
// on it starts at 3.
TEST(Vst3Abi, MethodsSitInThePublishedSlots)
{
    SLOT(FUnknown, queryInterface, 0);
    SLOT(FUnknown, addRef, 1);
    SLOT(FUnknown, release, 2);
    SLOT(IPluginBase, initialize, 3);
    SLOT(IPluginBase, terminate, 4);
    SLOT(IPluginFactory, getFactoryInfo, 3);
    SLOT(IPluginFactory, countClasses, 4);
    SLOT(IPluginFactory, getClassInfo, 5);
    SLOT(IPluginFactory, createInstance, 6);
    // IPluginFactory ends at slot 6, so the next version of the factory has to add its methods
    // from 7 on.
    SLOT(IPluginFactory2, getClassInfo2, 7);
    SLOT(IPluginFactory3, getClassInfoUnicode, 8);
    SLOT(IPluginFactory3, setHostContext, 9);
    // Starts at 5 because the two IPluginBase methods sit between FUnknown's three and its own.
    SLOT(IComponent, getControllerClassId, 5);
    SLOT(IComponent, setIoMode, 6);
    SLOT(IComponent, getBusCount, 7);
    SLOT(IComponent, getBusInfo, 8);
    SLOT(IComponent, getRoutingInfo, 9);
    SLOT(IComponent, activateBus, 10);
    SLOT(IComponent, setActive, 11);
    SLOT(IComponent, setState, 12);
    SLOT(IComponent, getState, 13);
    SLOT(IAudioProcessor, setBusArrangements, 3);
    SLOT(IAudioProcessor, getBusArrangement, 4);
    SLOT(IAudioProcessor, canProcessSampleSize, 5);
    SLOT(IAudioProcessor, getLatencySamples, 6);
    SLOT(IAudioProcessor, setupProcessing, 7);
    SLOT(IAudioProcessor, setProcessing, 8);
    SLOT(IAudioProcessor, process, 9);
    SLOT(IAudioProcessor, getTailSamples, 10);
    SLOT(IEditController, setComponentState, 5);
    SLOT(IEditController, setState, 6);
    SLOT(IEditController, getState, 7);
    SLOT(IEditController, getParameterCount, 8);
    SLOT(IEditController, getParameterInfo, 9);
    SLOT(IEditController, getParamStringByValue, 10);
    SLOT(IEditController, getParamValueByString, 11);
    SLOT(IEditController, normalizedParamToPlain, 12);
    SLOT(IEditController, plainParamToNormalized, 13);
    SLOT(IEditController, getParamNormalized, 14);
    SLOT(IEditController, setParamNormalized, 15);
    SLOT(IEditController, setComponentHandler, 16);
    SLOT(IEditController, createView, 17);
    SLOT(IComponentHandler, beginEdit, 3);
    SLOT(IComponentHandler, performEdit, 4);
    SLOT(IComponentHandler, endEdit, 5);
    SLOT(IComponentHandler, restartComponent, 6);
    SLOT(IUnitInfo, getUnitCount, 3);
    // Not every method is listed, but a later slot still pins the number before it: 6 after
    // getUnitCount at 3 holds only while exactly two virtuals stand between them.
    SLOT(IUnitInfo, getProgramListInfo, 6);
    SLOT(IUnitInfo, getProgramInfo, 8);
    SLOT(IUnitInfo, getSelectedUnit, 11);
    SLOT(IUnitInfo, selectUnit, 12);
    SLOT(IUnitInfo, setUnitProgramData, 14);
    SLOT(IUnitHandler, notifyUnitSelection, 3);
    SLOT(IUnitHandler, notifyProgramListChange, 4);
    SLOT(IProgramListData, programDataSupported, 3);
    SLOT(IProgramListData, setProgramData, 5);
    SLOT(IBStream, read, 3);
    SLOT(IBStream, write, 4);
    SLOT(IBStream, seek, 5);
    SLOT(IBStream, tell, 6);
    SLOT(IParameterChanges, getParameterCount, 3);
    SLOT(IParameterChanges, getParameterData, 4);
    SLOT(IParameterChanges, addParameterData, 5);
    SLOT(IParamValueQueue, getParameterId, 3);
    SLOT(IParamValueQueue, getPointCount, 4);
    SLOT(IParamValueQueue, getPoint, 5);
    SLOT(IParamValueQueue, addPoint, 6);
    SLOT(IEventList, getEventCount, 3);
    SLOT(IEventList, getEvent, 4);
    SLOT(IEventList, addEvent, 5);
    SLOT(IMidiMapping, getMidiControllerAssignment, 3);
    SLOT(IPlugView, isPlatformTypeSupported, 3);
    SLOT(IPlugView, attached, 4);
    SLOT(IPlugView, removed, 5);
    SLOT(IPlugView, onWheel, 6);
    SLOT(IPlugView, getSize, 9);
    SLOT(IPlugView, setFrame, 12);
    SLOT(IPlugView, checkSizeConstraint, 14);
    SLOT(IPlugFrame, resizeView, 3);
    SLOT(Linux::IRunLoop, registerTimer, 5);
    SLOT(Linux::IRunLoop, unregisterTimer, 6);
    SLOT(IHostApplication, getName, 3);
    SLOT(IHostApplication, createInstance, 4);
    SLOT(IAttributeList, getBinary, 10);
    SLOT(IMessage, getAttributes, 5);
    SLOT(IConnectionPoint, notify, 5);
}

// Ids are compared byte by byte, so the order in which their four 32-bit words are stored matters
// as much as the values.
TEST(Vst3Abi, InterfaceIdsAreTheWordsMostSignificantByteFirst)
{
    // The first two words are zero here, so a swap of their bytes would go unnoticed. The
    // component id below has distinct bytes there and would show it.
    const unsigned char unknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(FUnknown::iid.bytes, unknown, 16), 0);
    const unsigned char component[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                         0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    EXPECT_EQ(std::memcmp(IComponent::iid.bytes, component, 16), 0);
    EXPECT_TRUE(iidEqual(reinterpret_cast<const char*>(component), IComponent::iid));
    // A null id has to compare as unequal instead of being read.
    EXPECT_FALSE(iidEqual(nullptr, IComponent::iid));
}

TEST(Vst3Abi, TextsConvertWithinTheirFields)
{
    // Eight units leave room for seven characters and the terminator. The returned length leaves
    // the terminator out.
    char16 out[8];
    EXPECT_EQ(copyToString16("Gain", out, 8), 4);
    EXPECT_EQ(out[4], 0);
    // Cut at the field, terminated; a pair is never split.
    EXPECT_EQ(copyToString16("abcdefghij", out, 8), 7);
    EXPECT_EQ(out[7], 0);
    // Six letters take indices 0 to 5. The four-byte character needs two units but only index 6 is
    // free before the terminator, so it is dropped whole and the length is 6.
    EXPECT_EQ(copyToString16("abcdef\xF0\x9F\x8E\xB5", out, 8), 6);
    // The result counts UTF-16 units, not input bytes: two bytes and then three bytes become one
    // unit each.
    EXPECT_EQ(copyToString16("\xC3\xA9\xE2\x82\xAC", out, 8), 2);
    EXPECT_EQ(out[0], u'\u00E9');
    EXPECT_EQ(out[1], u'\u20AC');
    EXPECT_EQ(copyToString16("\xFFx", out, 8), 2) << "a stray byte reads as Latin-1";
    EXPECT_EQ(copyToString16(nullptr, out, 8), 0);
    char utf8[16];
    // The array has five units although 128 is passed with it below, so the conversion has to stop
    // at the zero.
    const char16 text[] = {u'd', 0xD83C, 0xDFB5, u'B', 0};
    // One byte for the first letter, four for the surrogate pair and one for the last letter make
    // 6.
    EXPECT_EQ(copyToUtf8(text, 128, utf8, sizeof utf8), 6);
    // The literal is split because a B straight after \xB5 would be read as another hex digit of
    // the escape.
    EXPECT_STREQ(utf8, "d\xF0\x9F\x8E\xB5"
                       "B");
    // After the first letter and room for the terminator two bytes are left, too few for the
    // four-byte sequence, so only the letter is written.
    EXPECT_EQ(copyToUtf8(text, 128, utf8, 4), 1) << "no partial sequence";
    char field[6];
    copyField(field, sizeof field, "Tollan Audio");
    // A text that fills the field leaves no terminator, hence memcmp and not a string comparison.
    EXPECT_EQ(std::memcmp(field, "Tollan", 6), 0);
    copyField(field, sizeof field, "ab");
    // The rest of the field must be zeroed, or letters of the longer text written before would
    // remain.
    EXPECT_EQ(std::memcmp(field, "ab\0\0\0\0", 6), 0);
}
