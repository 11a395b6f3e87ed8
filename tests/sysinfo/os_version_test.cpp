/*
 * Tests the operating system text. OsVersionInput carries the version structure, an extended flag
 * and two hooks: readProductType fills in the product type and reports whether it could be read,
 * and hasQ246009Hotfix reports the hotfix. Tests fill the input themselves, so OsVersionTextFrom
 * can be driven down each branch without the running system. OsVersionText is checked only against
 * the live system.
 */
#include <gtest/gtest.h>

#include "catalog/sysinfo/os_version.h"

namespace {

// In the table, platform 0 leads to the Win32s text, 1 to the Windows 95, 98 and Millennium texts,
// and 2 to the NT-family texts.
struct VersionCase {
    DWORD platform, major, minor, build;
    BYTE productType;
    WORD suite;
    const wchar_t* servicePack;
    bool extended;
    const char* expected;
};

OsVersionInput MakeInput(const VersionCase& c) {
    OsVersionInput in;
    in.info.dwPlatformId = c.platform;
    in.info.dwMajorVersion = c.major;
    in.info.dwMinorVersion = c.minor;
    in.info.dwBuildNumber = c.build;
    in.info.wProductType = c.productType;
    in.info.wSuiteMask = c.suite;
    // At most 127 characters are copied, so the longest test string still fits.
    wcsncpy(in.info.szCSDVersion, c.servicePack, 127);
    in.extended = c.extended;
    return in;
}

}  // namespace

TEST(OsVersionText, ExtendedBranches) {
    const VersionCase cases[] = {
        {2, 6, 1, 7601, 1, 0, L"Service Pack 1", true, "Microsoft Windows 7 Professional Service Pack 1 (Build 7601)"},
        {2, 6, 1, 7600, 1, 0x0200, L"", true, "Microsoft Windows 7 Home Edition  (Build 7600)"},
        {2, 6, 0, 6002, 1, 0, L"Service Pack 2", true, "Microsoft Windows Vista Professional Service Pack 2 (Build 6002)"},
        {2, 5, 1, 2600, 1, 0x0200, L"Service Pack 3", true, "Microsoft Windows XP Home Edition Service Pack 3 (Build 2600)"},
        {2, 5, 0, 2195, 1, 0, L"Service Pack 4", true, "Microsoft Windows 2000 Professional Service Pack 4 (Build 2195)"},
        // 6.2 and later get no product name: the text starts with the edition.
        {2, 6, 2, 9200, 1, 0, L"", true, "Professional  (Build 9200)"},
        // A server on 6.1 takes the "any other version" server branch.
        {2, 6, 1, 7601, 3, 0, L"", true, "Microsoft Windows 7 Server 4.0  (Build 7601)"},
        {2, 6, 1, 7601, 3, 0x0002, L"", true, "Microsoft Windows 7 Server 4.0, Enterprise Edition  (Build 7601)"},
        {2, 5, 2, 3790, 3, 0x0080, L"", true, "Microsoft Windows Server 2003, Datacenter Edition  (Build 3790)"},
        {2, 5, 2, 3790, 3, 0x0002, L"", true, "Microsoft Windows Server 2003, Enterprise Edition  (Build 3790)"},
        {2, 5, 2, 3790, 2, 0x0400, L"", true, "Microsoft Windows Server 2003, Web Edition  (Build 3790)"},
        {2, 5, 2, 3790, 3, 0x0410, L"", true, "Microsoft Windows Server 2003, Standard Edition  (Build 3790)"},
        {2, 5, 0, 2195, 3, 0x0080, L"", true, "Microsoft Windows 2000 Datacenter Server  (Build 2195)"},
        {2, 5, 0, 2195, 3, 0x0002, L"", true, "Microsoft Windows 2000 Advanced Server  (Build 2195)"},
        {2, 5, 0, 2195, 2, 0, L"", true, "Microsoft Windows 2000 Server  (Build 2195)"},
        {2, 4, 0, 1381, 1, 0, L"Service Pack 5", true, "Microsoft Windows NT Workstation 4.0 Service Pack 5 (Build 1381)"},
        // Build numbers keep their low 16 bits only.
        {2, 6, 1, 0x12341DB1, 1, 0, L"", true, "Microsoft Windows 7 Professional  (Build 7601)"},
        {0, 3, 1, 0, 0, 0, L"", true, "Microsoft Win32s"},
        {1, 4, 0, 950, 0, 0, L" C", true, "Microsoft Windows 95 OSR2 "},
        {1, 4, 0, 950, 0, 0, L" B", true, "Microsoft Windows 95 OSR2 "},
        {1, 4, 0, 950, 0, 0, L"", true, "Microsoft Windows 95 "},
        {1, 4, 10, 2222, 0, 0, L" A", true, "Microsoft Windows 98 SE "},
        {1, 4, 10, 1998, 0, 0, L"", true, "Microsoft Windows 98 "},
        {1, 4, 90, 3000, 0, 0, L"", true, "Microsoft Windows Millennium Edition"},
        {1, 5, 0, 0, 0, 0, L"", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OsVersionTextFrom(MakeInput(c)), c.expected) << c.expected;
    }
}

// With extended false, the product type comes from the hook: "WinNT" gives Workstation, "LANMANNT"
// gives Server, "ServerNT" gives Advanced Server, and any other value gives just "4.0". This
// branch puts no space between "4.0" and the service pack.
TEST(OsVersionText, BasicStructureReadsProductTypeFromRegistry) {
    struct Case {
        bool readable;
        const wchar_t* type;
        const char* expected;
    } cases[] = {
        {true, L"WinNT", "Microsoft Windows NT Workstation 4.0Service Pack 3 (Build 1381)"},
        {true, L"LANMANNT", "Microsoft Windows NT Server 4.0Service Pack 3 (Build 1381)"},
        {true, L"ServerNT", "Microsoft Windows NT Advanced Server 4.0Service Pack 3 (Build 1381)"},
        {true, L"Other", "Microsoft Windows NT 4.0Service Pack 3 (Build 1381)"},
        // An unreadable value ends the text right after the product name.
        {false, L"", "Microsoft Windows NT "},
    };
    for (const auto& c : cases) {
        // The product type field is 0 and extended is false; only the hook's answer changes
        // between cases.
        OsVersionInput in = MakeInput({2, 4, 0, 1381, 0, 0, L"Service Pack 3", false, ""});
        in.readProductType = [&](std::wstring& type) {
            type = c.type;
            return c.readable;
        };
        EXPECT_EQ(OsVersionTextFrom(in), c.expected);
    }
}

// On NT 4.0, "Service Pack 6" becomes "6a" only when the hotfix hook returns true.
TEST(OsVersionText, ServicePack6aNeedsTheHotfixKey) {
    OsVersionInput in = MakeInput({2, 4, 0, 1381, 1, 0, L"Service Pack 6", true, ""});
    in.hasQ246009Hotfix = [] { return true; };
    EXPECT_EQ(OsVersionTextFrom(in), "Microsoft Windows NT Workstation 4.0 Service Pack 6a (Build 1381)");
    in.hasQ246009Hotfix = [] { return false; };
    EXPECT_EQ(OsVersionTextFrom(in), "Microsoft Windows NT Workstation 4.0 Service Pack 6 (Build 1381)");
}

// A non-ASCII service-pack name is written into the narrow text as GBK bytes.
TEST(OsVersionText, ChineseServicePackTextIsGbk) {
    OsVersionInput in = MakeInput({2, 6, 1, 7601, 1, 0, L"服务包 1", true, ""});
    EXPECT_EQ(OsVersionTextFrom(in), "Microsoft Windows 7 Professional \xB7\xFE\xCE\xF1\xB0\xFC 1 (Build 7601)");
}

TEST(OsVersionText, LiveSystemGivesSomeText) {
    // Wine reports a Windows version; the text must at least name a build.
    EXPECT_NE(OsVersionText().find("(Build "), std::string::npos);
}
