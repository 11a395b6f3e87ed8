#pragma once
// The launcher's command line: one double-quoted item to open as the shell
// would on a double click, or two (a browser and an address) to show the
// address in that browser. Anything else is refused.

#include <string>
#include <string_view>

struct LaunchRequest {
    enum class Kind { Invalid, OpenItem, Browse };
    Kind kind = Kind::Invalid;
    std::wstring target;   // the item, or the browser (may be empty)
    std::wstring address;  // for Browse
};

LaunchRequest ParseLaunchRequest(std::wstring_view commandLine);
