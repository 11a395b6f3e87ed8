/*
 * Builds the updater's report records and sends each through one sink that tests can replace; by
 * default a record goes to the shared reporter with a line end added.
 */
#include "update/update_report.h"

#include <mutex>

#include "report/report_records.h"

const char kSha1ErrorRecord[] = "updater:sha1 check error";

namespace {

std::mutex g_sinkLock;
UpdateRecordSink g_sink;

}  // namespace

std::string UpdateReportBody(UpdateWay way, const std::string& newVersion, const std::string& checkPoint) {
    return std::string("Type=UpdateReport&CurrentVersion=") + kClientVersion + "&NewVersion=" + newVersion +
           "&UpdateWay=" + UpdateWayText(way) + "&CheckPoint=" + checkPoint;
}

void SetUpdateRecordSinkForTesting(UpdateRecordSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkLock);
    g_sink = std::move(sink);
}

// The lock is held while a test sink runs, so it cannot be swapped mid-call; the default path runs
// after the lock is released.
void SendUpdateRecord(const std::string& body) {
    {
        std::lock_guard<std::mutex> lock(g_sinkLock);
        if (g_sink) {
            g_sink(body);
            return;
        }
    }
    // The body goes in as an argument, not as the format, so a "%" inside it is printed as text.
    SendFormattedReport("%s\n", body.c_str());
}
