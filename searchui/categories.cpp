#include "searchui/categories.h"

#include "shell/settings.h"

int CategoryIndex(const std::wstring& name) {
    for (size_t i = 0; i < kCategories.size(); ++i) {
        if (name == kCategories[i].name) return static_cast<int>(i);
    }
    return -1;
}

std::wstring NextCategory(const std::wstring& name, bool toRight) {
    const int count = static_cast<int>(kCategories.size());
    int index = CategoryIndex(name);
    if (index < 0) index = 0;
    // Adding count-1 steps left without going negative: from "software" (0) left gives 5, "other";
    // from "other" right gives 0.
    index = (index + (toRight ? 1 : count - 1)) % count;
    return kCategories[index].name;
}

const wchar_t* PlaceholderKey(const std::wstring& name) {
    int index = CategoryIndex(name);
    return index < 0 ? nullptr : kCategories[index].placeholderKey;
}

// The "none" default is not a category, so CategoryIndex gives -1 for it.
std::wstring CurrentCategory() { return ReadSettingString(L"SearchType", L"none"); }
