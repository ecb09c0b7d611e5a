// ormic out of memory on its snapshot path: ormic_failing_new is ormic with
// allocation functions that fail on request, counting only the allocations
// made while a snapshot is read and its tree built. Whichever of them fails,
// ormic takes the snapshot's own failure path: an item or node that cannot be
// had ends it with its message and status 2; inside the status call the call
// fails, and the window shows no processes. Never an uncaught exception.
#include "FakeProc.h"
#include "OrmicSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::vector<CapturedProcess> tree = {
    {1, 0, "init"}, {2, 1, "login"}, {3, 2, "shell"}, {4, 3, "editor"}, {5, 0, "idle"}};

// Where the snapshots come from: the variable and its value.
struct Source {
    std::string variable, value;
};

struct Form {
    const char* what;
    const char* variable; // names the allocation that fails
    const char* reported; // the count of FAIL_NEW_REPORT
};

const Form throwing{"throwing", "FAIL_NEW_AT", "throwing allocations: "};
const Form nothrow{"nothrow", "FAIL_NOTHROW_NEW_AT", "nothrow allocations: "};

struct FailingRun {
    int status;
    std::string output;
    std::vector<PaintPass> passes;
};

FailingRun runFailing(const Source& source, const std::map<std::string, std::string>& set) {
    OrmicSession session;
    session.program = ORMIC_FAILING_NEW_PATH;
    session.setProfile("INTERVAL", shortBytes(3600));
    session.environment[source.variable] = source.value;
    for (const auto& [name, value] : set)
        session.environment[name] = value;
    session.start({"wait-paint", "key F3"});
    const int status = session.finish();
    return {status, readFile(session.output()), session.passes()};
}

long reportedCount(const std::string& output, const Form& form) {
    const std::size_t at = output.rfind(form.reported);
    return at == std::string::npos ? -1 : std::stol(output.substr(at + std::strlen(form.reported)));
}

bool drewAProcess(const std::vector<PaintPass>& passes) {
    for (const PaintPass& pass : passes)
        for (const CapturedProcess& process : tree)
            if (pass.text(process.name) != nullptr)
                return true;
    return false;
}

// What a failed allocation of each form may end the program with: the kinds
// of the message "Unable to allocate new KIND". Of the throwing form only
// the tree's climb lies outside the status call, and it stands for the nodes.
const std::vector<std::string> throwingKinds = {"sortedItem"};
const std::vector<std::string> nothrowKinds = {"ProcessItem", "threadItem", "moduleItem",
                                               "sortedItem"};

bool endedWithOneOf(const std::string& output, const std::vector<std::string>& kinds) {
    for (const std::string& kind : kinds)
        if (output.find("\nUnable to allocate new " + kind + "\n") != std::string::npos)
            return true;
    return false;
}

class OrmicMemory : public testing::TestWithParam<const char*> {};

// Every allocation of the snapshot path fails in turn, of each form, on a
// capture and on a /proc tree.
TEST_P(OrmicMemory, AFailedAllocationOnTheSnapshotPathTakesItsFailurePath) {
    FakeProcTree proc;
    OrmicSession forCapture;
    Source source;
    if (std::string(GetParam()) == "capture") {
        forCapture.useCapture(tree);
        source = {"PROCSTATUS_CAPTURE", forCapture.environment.at("PROCSTATUS_CAPTURE")};
    } else {
        for (const CapturedProcess& process : tree)
            proc.add({.pid = process.pid, .name = process.name, .parentPid = process.parentPid});
        source = {"PROCSTATUS_PROC", proc.root};
    }
    const FailingRun counted = runFailing(source, {{"FAIL_NEW_REPORT", "1"}});
    ASSERT_EQ(counted.status, 0) << counted.output;
    ASSERT_TRUE(drewAProcess(counted.passes));
    for (const Form* form : {&throwing, &nothrow}) {
        const long calls = reportedCount(counted.output, *form);
        ASSERT_GT(calls, 0) << form->what << ": " << counted.output;
        const std::vector<std::string>& kinds = form == &throwing ? throwingKinds : nothrowKinds;
        int failedCalls = 0, ended = 0;
        for (long n = 1; n <= calls; ++n) {
            const FailingRun run = runFailing(source, {{form->variable, std::to_string(n)}});
            const std::string where =
                std::string(form->what) + " allocation " + std::to_string(n) + ": ";
            EXPECT_EQ(run.output.find("terminate"), std::string::npos) << where << run.output;
            if (run.status == 2) {
                ++ended;
                EXPECT_TRUE(endedWithOneOf(run.output, kinds)) << where << run.output;
            } else {
                ++failedCalls;
                EXPECT_EQ(run.status, 0) << where << run.output;
                EXPECT_NE(run.output.find("procstatus: "), std::string::npos)
                    << where << run.output;
                EXPECT_FALSE(drewAProcess(run.passes)) << where;
            }
        }
        // Both ways out were taken: the failed call, and the end.
        if (form == &throwing) {
            EXPECT_GT(failedCalls, 0);
            EXPECT_GT(ended, 0);
        } else {
            EXPECT_EQ(failedCalls, 0) << "each is an item or a node";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, OrmicMemory, testing::Values("capture", "live"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
