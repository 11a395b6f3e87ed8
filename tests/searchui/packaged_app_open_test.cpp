// Apps of the Apps folder, from the folder to the launcher: found by their
// pinyin, opened from their row, counted; an id the launcher's command line
// cannot carry as one item never reaches it. The launcher must lie beside the
// test program on a drive Wine reaches: packaged_app_open.sh runs this case
// from C:, and elsewhere it is skipped.
#include <gtest/gtest.h>

#include <thread>

#include "catalog/packaged_apps.h"
#include "catalog/software_catalog.h"
#include "catalog/software_search.h"
#include "catalog/sysinfo/folders.h"
#include "catalog/sysinfo/text.h"
#include "fileindex/file_index.h"
#include "launcher/launch_request.h"
#include "online/web_search.h"
#include "searchui/result_list.h"
#include "shell/settings.h"
#include "tests/searchui/popup_fixture.h"

namespace {

constexpr const wchar_t* kCalculatorId = L"Microsoft.WindowsCalculator_8wekyb3d8bbwe!App";
// Blanks and a trailing backslash are no trouble inside the quotes.
constexpr const wchar_t* kOddId = L"Vendor.Odd App_1a2b3c!App\\";

class HostileAppsFolder : public IAppsFolder {
public:
    int List(std::vector<AppsFolderItem>& items) override {
        for (auto [name, id] : {std::pair<const wchar_t*, const wchar_t*>{L"计算器", kCalculatorId},
                                {L"古怪程序", kOddId},
                                {L"恶意程序", L"Evil_1a2b3c\" \"http://x/!App"},
                                {L"换行程序", L"Evil_1a2b3c!App\r\n\"C:\\x.exe\""}})
            items.push_back(AppsFolderItem{name, id, AppsFolderPath(id), L""});
        return 0;
    }
};

// The file once it holds at least `size` bytes and ends a line.
std::string WaitForFile(const std::wstring& path, size_t size) {
    for (int i = 0; i < 200; ++i) {
        std::string text = ReadFileBytes(path);
        if (text.size() >= size && text.back() == '\n') return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ReadFileBytes(path);
}

// The text's last line, without its line break.
std::string LastLine(const std::string& text) {
    if (text.empty()) return {};
    const size_t end = text.size() - 1;
    const size_t before = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    const size_t start = before == std::string::npos ? 0 : before + 1;
    return text.substr(start, end - start);
}

class PackagedAppOpen : public PopupFixture {};

}  // namespace

TEST_F(PackagedAppOpen, AppsOpenByTheirIdsAndHostileIdsNeverReachTheLauncher) {
    if (::GetFileAttributesW(LauncherPath().c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no launcher beside the program; packaged_app_open.sh runs this case";
    CFileIndex::Instance().BuildExtensionTable();
    CFileIndex::Instance().OpenDatabases();
    HostileAppsFolder folder;
    ASSERT_EQ(RefreshPackagedApps(folder, {}), 0);
    WriteSettingString(L"SearchType", L"software");
    WriteSettingInt(L"pinyin_search", 1);
    std::vector<SoftwareHit> refused;
    SearchSoftware(L"恶意", refused);
    SearchSoftware(L"换行", refused);
    EXPECT_TRUE(refused.empty());

    const std::wstring trace = files_.file(L"launch.txt");
    ASSERT_TRUE(::SetEnvironmentVariableW(L"QUENDO_LAUNCH_TRACE", trace.c_str()));
    std::string expected;
    for (auto [keyword, id] : {std::pair<const wchar_t*, const wchar_t*>{L"jsq", kCalculatorId}, {L"古怪", kOddId}}) {
        std::vector<SoftwareHit> hits;
        SearchSoftware(keyword, hits);
        ASSERT_EQ(hits.size(), 1u) << keyword;
        ::SendMessageW(popup_.list().hwnd(), LVM_DELETEALLITEMS, 0, 0);
        ResultStore::Instance().Clear();
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.pszText = const_cast<wchar_t*>(hits[0].name.c_str());
        ::SendMessageW(popup_.list().hwnd(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        ResultStore::Instance().Add(0, hits[0].name, hits[0].target);
        popup_.list().SelectRow(0);
        EXPECT_EQ(popup_.list().OpenEntry(L"ByReturn", 1), 0);

        // What runas.exe was handed: the one item it opens.
        expected += "\"" + WideToUtf8(AppsFolderPath(id)) + "\"\n";
        const std::string text = WaitForFile(trace, expected.size());
        EXPECT_EQ(text, expected);
        LaunchRequest request = ParseLaunchRequest(Utf8ToWide(LastLine(text)));
        EXPECT_EQ(request.kind, LaunchRequest::Kind::OpenItem);
        EXPECT_EQ(request.target, AppsFolderPath(id));
    }
    std::vector<std::wstring> paths;
    std::vector<int32_t> counts;
    LookupPackagedApps(L"计算器", false, paths, counts, nullptr);
    EXPECT_EQ(counts, (std::vector<int32_t>{1}));
    ::SetEnvironmentVariableW(L"QUENDO_LAUNCH_TRACE", nullptr);
    CPackagedApps::Instance().Replace({});
    CFileIndex::Instance().CloseDatabases();
}
