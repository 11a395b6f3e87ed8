// The update service's answer: an answer offering an update names a plain
// installer file outside the program's own files, whatever the service sent.

#include <cstdint>
#include <string>

#include "catalog/sysinfo/text.h"
#include "update/update_answer.h"
#include "tests/fuzz/targets/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    UpdateAnswer answer;
    if (ParseUpdateAnswer(body, answer) == 0 && answer.way != UpdateWay::None) {
        Check(answer.fileName.find('/') == std::string::npos);
        Check(IsInstallerFileName(GbkToWide(answer.fileName)));
        Check(answer.newVersion.size() < answer.fileName.size() || answer.fileName.empty());
    }
    // The file name alone, as a hostile service could spell it.
    (void)IsInstallerFileName(GbkToWide(body));
    (void)VersionFromFileName(body);
    return 0;
}
