/*
 * Holds the process-wide DialogServices that the small dialogs call through. Defaults wires them
 * at static initialisation to the report, feedback-post and autostart code.
 * SetDialogServicesForTesting replaces every member, so passing an empty set restores all three
 * defaults. The URL helpers each append a fixed path to the address of their service.
 */
#include "searchui/dialogs/dialog_services.h"

#include "catalog/sysinfo/text.h"
#include "report/report_records.h"
#include "searchui/dialogs/feedback_post.h"
#include "shell/autostart_link.h"
#include "shell/service_hosts.h"

namespace {

DialogServices Defaults() {
    DialogServices s;
    // The body goes in as a %s argument, so a '%' in it is not read as a format.
    s.sendRecord = [](const std::string& body) { SendFormattedReport("%s\n", body.c_str()); };
    s.postForm = &PostFeedbackForm;
    s.applyAutoStart = &ApplyAutoStart;
    return s;
}

DialogServices g_services = Defaults();

}  // namespace

DialogServices& CurrentDialogServices() { return g_services; }

void SetDialogServicesForTesting(const DialogServices& services) {
    DialogServices d = Defaults();
    g_services.sendRecord = services.sendRecord ? services.sendRecord : d.sendRecord;
    g_services.postForm = services.postForm ? services.postForm : d.postForm;
    g_services.applyAutoStart = services.applyAutoStart ? services.applyAutoStart : d.applyAutoStart;
}

std::string OptionChangedBody(const std::wstring& option, int value) {
    return "Type=OptionChanged&Option=" + WideToUtf8(option) + "&Action=" + (value == 1 ? "Open" : "Close");
}

std::wstring HomePageUrl() { return ServiceAddress(Service::WebServer) + L"/"; }
std::wstring TipsPageUrl() { return ServiceAddress(Service::HelpServer) + L"/trick"; }
std::wstring ForumUrl() { return ServiceAddress(Service::WebServer) + L"/bbs"; }
std::wstring FeedbackPageUrl() { return ServiceAddress(Service::WebServer) + L"/feedback"; }
std::wstring FeedbackPostUrl() { return ServiceAddress(Service::WebServer) + L"/api/report"; }
