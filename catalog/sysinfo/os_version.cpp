/*
 * Builds the operating-system description in the system's old version-text format. OsVersionText
 * reads the live version, using the extended structure first and falling back to the basic one,
 * and wires in registry readers. OsVersionTextFrom then branches on platform: 9x names come from
 * major and minor numbers plus a service-letter mark. NT text joins product name, edition and
 * service pack. For example, NT 5.1 workstation with "Service Pack 3", build 2600, gives
 * "Microsoft Windows XP Professional Service Pack 3 (Build 2600)".
 */
#include "catalog/sysinfo/os_version.h"

#include "catalog/sysinfo/text.h"
#include "infra/win/handle.h"

namespace {

bool Is(const OSVERSIONINFOEXW& v, DWORD major, DWORD minor) {
    return v.dwMajorVersion == major && v.dwMinorVersion == minor;
}

// Each test is independent, and distinct version pairs match at most one line; 6.2 and later add
// nothing here.
void AppendProductName(const OSVERSIONINFOEXW& v, std::string& out) {
    if (Is(v, 6, 1)) out += "Microsoft Windows 7 ";
    if (Is(v, 6, 0)) out += "Microsoft Windows Vista ";
    if (Is(v, 5, 2)) out += "Microsoft Windows Server 2003, ";
    if (Is(v, 5, 1)) out += "Microsoft Windows XP ";
    if (Is(v, 5, 0)) out += "Microsoft Windows 2000 ";
    if (v.dwMajorVersion <= 4) out += "Microsoft Windows NT ";
}

// Web Edition needs a suite mask equal to VER_SUITE_BLADE alone, unlike the other bit tests.
void AppendServerEdition(const OSVERSIONINFOEXW& v, std::string& out) {
    WORD suite = v.wSuiteMask;
    if (Is(v, 5, 2)) {
        if (suite & VER_SUITE_DATACENTER) out += "Datacenter Edition ";
        else if (suite & VER_SUITE_ENTERPRISE) out += "Enterprise Edition ";
        else if (suite == VER_SUITE_BLADE) out += "Web Edition ";
        else out += "Standard Edition ";
    } else if (Is(v, 5, 0)) {
        if (suite & VER_SUITE_DATACENTER) out += "Datacenter Server ";
        else if (suite & VER_SUITE_ENTERPRISE) out += "Advanced Server ";
        else out += "Server ";
    } else {
        out += (suite & VER_SUITE_ENTERPRISE) ? "Server 4.0, Enterprise Edition " : "Server 4.0 ";
    }
}

// False when the text must end here (the registry could not answer).
bool AppendEdition(const OsVersionInput& in, std::string& out) {
    // With the extended structure the edition comes from wProductType and the suite mask.
    // Otherwise the registry ProductType is folded and matched, for example "LanmanNT" to
    // "lanmannt", giving "Server ". The major.minor number is then appended with no trailing
    // space.
    const OSVERSIONINFOEXW& v = in.info;
    if (in.extended) {
        if (v.wProductType == VER_NT_WORKSTATION) {
            if (v.dwMajorVersion == 4) out += "Workstation 4.0 ";
            else if (v.wSuiteMask & VER_SUITE_PERSONAL) out += "Home Edition ";
            else out += "Professional ";
        } else if (v.wProductType == VER_NT_SERVER || v.wProductType == VER_NT_DOMAIN_CONTROLLER) {
            AppendServerEdition(v, out);
        }
        return true;
    }
    std::wstring type;
    if (!in.readProductType || !in.readProductType(type)) return false;
    std::wstring folded = LowerKeepWide(type);
    if (folded == L"winnt") out += "Workstation ";
    if (folded == L"lanmannt") out += "Server ";
    if (folded == L"servernt") out += "Advanced Server ";
    out += std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion);
    return true;
}

void AppendServicePack(const OsVersionInput& in, std::string& out) {
    const OSVERSIONINFOEXW& v = in.info;
    // Only the low 16 bits of the build number are used.
    std::string build = std::to_string(v.dwBuildNumber & 0xFFFF);
    std::wstring sp(v.szCSDVersion);
    // Case-folded match, so "Service Pack 6" qualifies; the Q246009 hotfix then turns it into
    // "6a".
    if (v.dwMajorVersion == 4 && LowerKeepWide(sp) == L"service pack 6") {
        if (in.hasQ246009Hotfix && in.hasQ246009Hotfix()) {
            out += "Service Pack 6a (Build " + build + ")";
            return;
        }
    }
    out += WideToGbk(sp) + " (Build " + build + ")";
}

bool ReadLiveProductType(std::wstring& type) {
    win::unique_hkey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\ProductOptions", 0,
                        KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return false;
    // Forty-one characters hold 82 bytes, while 80 is offered to the query, so the last character
    // stays zero and the text is always terminated.
    wchar_t buf[41] = {};
    DWORD size = 80;
    if (::RegQueryValueExW(key.get(), L"ProductType", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size) !=
            ERROR_SUCCESS ||
        size > 80)
        return false;
    type = buf;
    return true;
}

bool LiveHasQ246009() {
    win::unique_hkey key;
    return ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009",
                           0, KEY_QUERY_VALUE, key.put()) == ERROR_SUCCESS;
}

}  // namespace

std::string OsVersionTextFrom(const OsVersionInput& in) {
    const OSVERSIONINFOEXW& v = in.info;
    std::string out;
    switch (v.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
        return "Microsoft Win32s";
    case VER_PLATFORM_WIN32_WINDOWS: {
        // The mark is the second character of szCSDVersion, read only when the first is non-empty;
        // " C" on 4.0 yields "OSR2 ".
        wchar_t mark = v.szCSDVersion[0] ? v.szCSDVersion[1] : L'\0';
        if (Is(v, 4, 0)) {
            out += "Microsoft Windows 95 ";
            if (mark == L'C' || mark == L'B') out += "OSR2 ";
        }
        if (Is(v, 4, 10)) {
            out += "Microsoft Windows 98 ";
            if (mark == L'A') out += "SE ";
        }
        if (Is(v, 4, 90)) out += "Microsoft Windows Millennium Edition";
        return out;
    }
    case VER_PLATFORM_WIN32_NT:
        AppendProductName(v, out);
        // A failed ProductType read ends the text after the product name.
        if (!AppendEdition(in, out)) return out;
        AppendServicePack(in, out);
        return out;
    default:
        return out;
    }
}

std::string OsVersionText() {
    OsVersionInput in;
    in.info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    in.extended = true;
    // The call may reject the extended size. The structure is then cleared and retried with the
    // basic size, and extended is marked false so the edition comes from the registry.
    if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&in.info))) {
        in.info = {};
        in.info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        in.extended = false;
        if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&in.info))) return {};
    }
    in.readProductType = ReadLiveProductType;
    in.hasQ246009Hotfix = LiveHasQ246009;
    return OsVersionTextFrom(in);
}
