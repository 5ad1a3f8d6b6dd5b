// The real Quorvex with the trace hooks and the MSC log installed, a batch log written into a scratch file.
#pragma once

#include "msc_checker.h"
#include "trace_fixture.h"

#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/msc_log.h"

#include <unistd.h>

#include <cstring>

#include "support/file_text.h"

namespace msc_test {

class MscQuorvexTest : public trace_test::TracedQuorvexTest {
protected:
    void SetUp() override
    {
        TracedQuorvexTest::SetUp();
        InstallMscLog();
        xMonitor.trace.defaults.traceLevel = 0;
        char pattern[] = "/tmp/msc-test-XXXXXX";
        directory_ = mkdtemp(pattern);
    }

    void TearDown() override
    {
        if (xMonitor.mscLog.active) StopLog();
        ResetMscLogState();
        std::system(("rm -rf " + directory_).c_str());
        TracedQuorvexTest::TearDown();
    }

    // Starts a batch log as "Start-Batch-MSC-Log" does.
    std::string StartLog(const std::string& name, int symbolLevel)
    {
        const std::string path = directory_ + "/" + name;
        xMonitor.mscLog.batchFile = std::fopen(path.c_str(), "w");
        std::snprintf(xMonitor.mscLog.batchFileName, sizeof xMonitor.mscLog.batchFileName, "%s", path.c_str());
        xMonitor.mscLog.symbolLevel = symbolLevel;
        xMonitor.mscLog.active = 1;
        StartMscLog();
        return path;
    }

    // Stops it as "Stop-MSC-Log" does, and answers its text; every chart written must pass the checker.
    std::string StopLog()
    {
        const std::string path = xMonitor.mscLog.batchFileName;
        CloseMscLog();
        xMonitor.mscLog.active = 0;
        const std::string text = FileText(path);
        for (const std::string& fault : CheckMscText(text))
            ADD_FAILURE() << path << ": " << fault;
        return text;
    }

    std::string directory_;
};

}  // namespace msc_test
