/*
 * Lets a test drive the preset browser without preset files and then check what the browser asked
 * for. Entries put in with add() are handed out by index through getPresetInfo(), while requests
 * such as load, save, rename and delete append to `calls` in the order they arrive. Only
 * loadPreset() also moves `current`; a rename or delete leaves the entries as they were.
 * setIndexToFile() and refresh_list() do nothing and leave no line.
 */
#pragma once
// A preset store of the browser tests' own: entries in memory, and every call that reaches it
// recorded as a line of text. Overwrite questions say no, so a save stops at its question.

#include "presets/PresetBrowserInterface.h"

#include <string>
#include <vector>

namespace BrowserTest
{

struct Entry
{
    std::string path, name, category;
};

class RecordingStore : public IPresetBrowserInterface
{
public:
    void add(const std::string& name, const std::string& category = "")
    {
        // The category becomes a subfolder: "Warm Hall" in "Halls" gets "/c/Halls/Warm
        // Hall.fxPreset".
        entries.push_back({"/c/" + (category.empty() ? "" : category + "/") + name + ".fxPreset", name, category});
    }
    int getNumPresets() const override { return int(entries.size()); }
    PRESET_INFO* getPresetInfo(int index) override
    {
        if (index < 0 || index >= int(entries.size())) return nullptr;
        // The result points into this entry's own strings and into the one shared `info`, so the
        // next successful call overwrites it, and a later add() may leave its pointers dangling.
        Entry& e = entries[size_t(index)];
        info.path = e.path.data();
        info.name = e.name.data();
        // No category is reported as a null pointer, not as an empty string.
        info.category = e.category.empty() ? nullptr : e.category.data();
        return &info;
    }
    void setPresetName(const char* name) override { calls.push_back(std::string("name ") + name); }
    const char* getPresetName(int) const override { return ""; }
    const char* getNameEditPresetName() const override { return ""; }
    void renameCurrentPreset(const char* newName) override { calls.push_back(std::string("rename ") + newName); }
    int getCurrentIndex() const override { return current; }
    const char* getPresetFolder() const override { return "/c/"; }
    void loadPreset(int index) override
    {
        current = index;
        calls.push_back("load " + std::to_string(index));
    }
    void loadDefaultPreset() override { calls.push_back("default"); }
    bool doAskOverwriteFile(const char* name, bool) override
    {
        calls.push_back(std::string("ask ") + name);
        return false; // the save stops at the question
    }
    bool savePreset(const char* name, bool) override
    {
        calls.push_back(std::string("save ") + name);
        return true;
    }
    void deletePreset(int index) override { calls.push_back("delete " + std::to_string(index)); }
    void setIndexToFile(const char*, bool) override {}
    void refresh_list() override {}
    Pavo::CPavoraFileType* getPresetType() override { return nullptr; }
    int getInterfaceFlags() const override { return flags; }
    void restoreFactory() override { calls.push_back("factory"); }

    std::vector<Entry> entries;
    std::vector<std::string> calls;
    PRESET_INFO info;
    // Stays -1 until the first load, and takes whatever index loadPreset() is given, unchecked.
    int current = -1;
    int flags = kFlagDeleteRename | kFlagDefaultSettings;
};

} // namespace BrowserTest
