#pragma once
// The six search categories in their order on screen, with the command
// identifier, place and placeholder setting of each category button.

#include <array>
#include <string>

#include "shell/skin.h"

struct CategoryInfo {
    const wchar_t* name;
    SkinStrip strip;
    int commandId;
    int leftFromRight96;  // button's left edge, from the client's right edge
    const wchar_t* placeholderKey;
};

constexpr std::array<CategoryInfo, 6> kCategories = {{
    {L"software", SkinStrip::Software, 32772, 475, L"lastSoftwareSearchString"},
    {L"document", SkinStrip::Document, 32771, 425, L"lastDocSearchString"},
    {L"video", SkinStrip::Movie, 32769, 375, L"lastViedoSearchString"},
    {L"picture", SkinStrip::Picture, 32770, 325, L"lastPictureSearchString"},
    {L"music", SkinStrip::Music, 32768, 275, L"lastMusicSearchString"},
    {L"other", SkinStrip::Other, 32767, 225, L"lastOtherSearchString"},
}};

// -1 for a name that is none of the six.
int CategoryIndex(const std::wstring& name);
// Ctrl+L moves right, Ctrl+H left, both wrapping; an unknown name starts
// from "software".
std::wstring NextCategory(const std::wstring& name, bool toRight);
// Null for an unknown category.
const wchar_t* PlaceholderKey(const std::wstring& name);
std::wstring CurrentCategory();
