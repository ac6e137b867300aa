// The data selection's "更新" without a window (bench/refresh): logs on as
// the export command does (the environment of `rendo-sample env`, operator 10,
// RENDO_PASSWORD), opens the data selection of processing type 3, and reads
// every row again as the window's "更新" does. Prints the rows and the
// seconds of the update (wall and processor); with DUMP, writes each row's texts to it, one line
// a row, so that two runs can be compared.
#include <sys/resource.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "database/TDM.h"
#include "platform/Paths.h"
#include "selection/core/DataSentaku.h"
#include "session/Session.h"
#include "shell/core/HeadlessExport.h"

namespace {

std::string g_dump;

// The processor time of the whole process, every thread.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

rendo::HeadlessExit refreshAll(rendo::Session& session, rendo::THojinZeiGenkaDataExport&,
                               const rendo::HeadlessExportOptions&, std::ostream& out)
{
    if (!session.loadOperatorSettings()) {
        return rendo::HeadlessExit::Failed;
    }
    rendo::DataSentaku selection(session.module());
    selection.setParams({"SyoriType=3"});
    if (!selection.prepare()) {
        std::cerr << "rendo-list-refresh: the data list is empty\n";
        return rendo::HeadlessExit::Failed;
    }
    std::size_t read = 0;
    const double processorStart = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    selection.updateRows([&read](std::size_t) { ++read; }, [] { return false; });
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    out << read << ' ' << seconds.count() << ' ' << processorSeconds() - processorStart << '\n';
    if (!g_dump.empty()) {
        std::ofstream dump(g_dump);
        for (const rendo::SentakuRow& row : selection.rows()) {
            for (const std::string& text : row.texts) {
                dump << text << '\t';
            }
            dump << row.damaged << row.grey << row.dataPath << '\n';
        }
    }
    return rendo::HeadlessExit::Written;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    if (argc > 2) {
        std::fprintf(stderr, "usage: rendo-list-refresh [DUMP]\n");
        return 2;
    }
    if (argc == 2) {
        g_dump = argv[1];
    }
    rendo::HeadlessExportOptions options;
    options.operatorCode = "10";
    const char* password = std::getenv("RENDO_PASSWORD");
    options.password = password != nullptr ? password : "admin";
    options.executablePath = rendo::platform::executablePath();
    return rendo::exitStatus(rendo::runHeadless(options, std::cout, refreshAll), 0);
}
