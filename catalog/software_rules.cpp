#include "catalog/software_rules.h"

// Until the rule files are read, nothing is excluded and nothing described.

CSoftwareRules& CSoftwareRules::Instance() {
    static CSoftwareRules rules;
    return rules;
}

int CSoftwareRules::LoadRelations() { return 0; }
int CSoftwareRules::LoadDescriptions() { return 0; }
int CSoftwareRules::LoadNoUseWords() { return 0; }
int CSoftwareRules::LoadExcludePaths() { return 0; }
int CSoftwareRules::LoadLaunchedNames() { return 0; }

void CSoftwareRules::ReloadRules() {
    LoadRelations();
    LoadDescriptions();
    LoadNoUseWords();
    LoadExcludePaths();
}

bool CSoftwareRules::IsNoUse(const std::wstring&) { return false; }
bool CSoftwareRules::IsLaunched(const std::wstring&) { return false; }
bool CSoftwareRules::IsExcludedPath(const std::wstring&) { return false; }
std::wstring CSoftwareRules::Describe(const std::wstring&) { return {}; }
