// An app of the Apps folder, from the folder to the launcher: found by its
// pinyin, opened from its row, counted. The launcher must lie beside the
// test program on a drive Wine reaches: packaged_app_open.sh runs this case
// from C:, and elsewhere it is skipped.
#include <gtest/gtest.h>

#include <thread>

#include "catalog/packaged_apps.h"
#include "catalog/software_catalog.h"
#include "catalog/software_search.h"
#include "catalog/sysinfo/folders.h"
#include "fileindex/file_index.h"
#include "online/web_search.h"
#include "searchui/result_list.h"
#include "shell/settings.h"
#include "tests/searchui/popup_fixture.h"

namespace {

class OneAppFolder : public IAppsFolder {
public:
    int List(std::vector<AppsFolderItem>& items) override {
        items.push_back(AppsFolderItem{L"计算器", kId, AppsFolderPath(kId), L""});
        return 0;
    }
    static constexpr const wchar_t* kId = L"Microsoft.WindowsCalculator_8wekyb3d8bbwe!App";
};

std::string WaitForFile(const std::wstring& path) {
    for (int i = 0; i < 200; ++i) {
        std::string text = ReadFileBytes(path);
        if (!text.empty() && text.back() == '\n') return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ReadFileBytes(path);
}

class PackagedAppOpen : public PopupFixture {};

}  // namespace

TEST_F(PackagedAppOpen, AppsFolderAppOpensByItsId) {
    if (::GetFileAttributesW(LauncherPath().c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no launcher beside the program; packaged_app_open.sh runs this case";
    CFileIndex::Instance().BuildExtensionTable();
    CFileIndex::Instance().OpenDatabases();
    OneAppFolder folder;
    ASSERT_EQ(RefreshPackagedApps(folder, {}), 0);
    WriteSettingString(L"SearchType", L"software");
    WriteSettingInt(L"pinyin_search", 1);

    std::vector<SoftwareHit> hits;
    SearchSoftware(L"jsq", hits);
    ASSERT_EQ(hits.size(), 1u);
    const std::wstring trace = files_.file(L"launch.txt");
    ASSERT_TRUE(::SetEnvironmentVariableW(L"QUENDO_LAUNCH_TRACE", trace.c_str()));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<wchar_t*>(hits[0].name.c_str());
    ::SendMessageW(popup_.list().hwnd(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    ResultStore::Instance().Add(0, hits[0].name, hits[0].target);
    popup_.list().SelectRow(0);
    EXPECT_EQ(popup_.list().OpenEntry(L"ByReturn", 1), 0);

    EXPECT_EQ(WaitForFile(trace), "\"shell:AppsFolder\\Microsoft.WindowsCalculator_8wekyb3d8bbwe!App\"\n");
    std::vector<std::wstring> paths;
    std::vector<int32_t> counts;
    LookupPackagedApps(L"计算器", false, paths, counts, nullptr);
    EXPECT_EQ(counts, (std::vector<int32_t>{1}));
    ::SetEnvironmentVariableW(L"QUENDO_LAUNCH_TRACE", nullptr);
    CPackagedApps::Instance().Replace({});
    CFileIndex::Instance().CloseDatabases();
}
