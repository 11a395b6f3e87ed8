#pragma once
// The records the updater sends, and the one place they leave through.

#include <functional>
#include <string>

#include "update/update_answer.h"

// "Type=UpdateReport&CurrentVersion=1.2.0.27&NewVersion=..&UpdateWay=..&CheckPoint=.."
std::string UpdateReportBody(UpdateWay way, const std::string& newVersion, const std::string& checkPoint);
extern const char kSha1ErrorRecord[];  // "updater:sha1 check error"

// Every record text (without its line end) goes through this sink; by
// default it is handed to the reporter. Tests put their own in its place.
using UpdateRecordSink = std::function<void(const std::string& body)>;
void SetUpdateRecordSinkForTesting(UpdateRecordSink sink);
void SendUpdateRecord(const std::string& body);
