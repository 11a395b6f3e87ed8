#pragma once
// The rule store: server rule files plus the programs the user has launched.

#include <string>

class CSoftwareRules {
public:
    static CSoftwareRules& Instance();

    int LoadRelations();
    int LoadDescriptions();
    int LoadNoUseWords();
    int LoadExcludePaths();
    int LoadLaunchedNames();
    void ReloadRules();

    bool IsNoUse(const std::wstring& text);
    bool IsLaunched(const std::wstring& name);
    bool IsExcludedPath(const std::wstring& path);
    std::wstring Describe(const std::wstring& name);
};
