#include "TransferFixture.h"

#include "support/FakeDeferrer.h"
#include "support/GatedOutputFile.h"
#include "support/ManualProbeRunner.h"
#include "support/TestCertificate.h"
#include "tasks/CellFormats.h"
#include "tasks/ProgressFile.h"
#include "transfer/FileNames.h"
#include "transfer/ProgressBoard.h"
#include "transfer/RefreshSpeed.h"
#include "transfer/TaskCommands.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>

using namespace zv;
using namespace zv::test;

namespace {

class TaskOperationsTest : public TransferFixture {
protected:
    // A resource that sends its first bytes and then stays silent until the test ends.
    void serveStalling(const std::string& path)
    {
        TestResource resource;
        resource.body = body;
        resource.stallAt = 10'000;
        server.serve(path, resource);
    }

    void expectNothingStarted(int row)
    {
        EXPECT_TRUE(slots.isEmpty(table.idOf(row)));
        EXPECT_TRUE(server.requests().empty());
    }

    const std::string body = TestServer::pattern(50'000);
};

} // namespace

TEST_F(TaskOperationsTest, StartCurrentTaskProbesWritesTheRowAndConfiguresTheWorker)
{
    server.serve("/f.bin", body);
    speedItem = 0;
    const int row = addTask(server.url("/f.bin"), "f.bin");
    operations.startCurrentTask();

    TfileThread* started = worker(row);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->Url, server.url("/f.bin"));
    EXPECT_EQ(started->Task, table.idOf(row));
    EXPECT_EQ(started->RefreshEvery, 5000u);
    EXPECT_EQ(started->CreateNew, 1);
    EXPECT_EQ(started->DestFile, dir.file("f.bin"));
    EXPECT_EQ(started->priority(), ThreadPriority::BelowNormal);
    EXPECT_FALSE(started->freeOnTerminate());
    // Nothing of the worker's has landed yet: reports wait for the main thread.
    EXPECT_EQ(codes(row), "2/2");
    EXPECT_EQ(table.cell(ColSize, row), "48.83 KB");
    EXPECT_EQ(table.cell(ColTimeOfBeginning, row), "14.04.2007 13:30:00");

    waitForWorker(row);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(fileAt("f.bin"), body);
    const auto requests = server.requestsFor("/f.bin");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("User-Agent"), "Vantrel");
    EXPECT_EQ(requests[1].header("User-Agent"), "Zare Vantrel");
}

TEST_F(TaskOperationsTest, StartingAStoppedTaskResumesItsPartialFile)
{
    server.serve("/f.bin", body);
    const int row = addTask(server.url("/f.bin"), "f.bin", Status::Started);
    writeFile(dir.path() / "f.bin", body.substr(0, 3000));
    operations.startCurrentTask();
    ASSERT_NE(worker(row), nullptr);
    EXPECT_EQ(worker(row)->CreateNew, 0);
    waitForWorker(row);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(fileAt("f.bin"), body);
    // The probe, then the range request alone.
    const auto requests = server.requestsFor("/f.bin");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Range"), "");
    EXPECT_EQ(requests[1].header("Range"), "bytes=3000-");
}

TEST_F(TaskOperationsTest, StartCurrentTaskRefusesRowsSilently)
{
    server.serve("/f.bin", body);
    operations.startCurrentTask(); // header row only
    EXPECT_TRUE(server.requests().empty());

    const int running = addTask(server.url("/f.bin"), "f.bin", Status::Started, Process::Running);
    const int finished = addTask(server.url("/f.bin"), "f.bin", Status::Cancelled, Process::Finished);
    const int scheduled = addTask(server.url("/f.bin"), "f.bin", Status::New, Process::Idle, "14.04.2007 13:30:00");
    for (const int row : {running, finished, scheduled}) {
        table.setCurrentRow(row);
        operations.startCurrentTask();
        expectNothingStarted(row);
    }
    table.setCurrentRow(0);
    operations.startCurrentTask();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(codes(running), "2/2");
}

TEST_F(TaskOperationsTest, StartingADoneTaskProbesThenSaysSo)
{
    server.serve("/f.bin", body);
    const int row = addTask(server.url("/f.bin"), "f.bin", Status::Done, Process::Idle);
    operations.startCurrentTask();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "This file is loaded already!");
    EXPECT_EQ(dialogs.messages[0].caption, "Copying..");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(server.requestsFor("/f.bin").size(), 1u);
    EXPECT_TRUE(slots.isEmpty(table.idOf(row)));
    EXPECT_EQ(codes(row), "3/1");
}

TEST_F(TaskOperationsTest, AnErrorPageProbesAsZeroAndStartsNothingButTellsWhy)
{
    ProgressBoard board{table, slots, clock, formats};
    server.serve("/gone.bin", TestResource::page(404, "<html>gone</html>"));
    const int row = addTask(server.url("/gone.bin"), "gone.bin");
    table.setCell(ColSize, row, "7 Byte");
    operations.startCurrentTask();
    EXPECT_TRUE(slots.isEmpty(table.idOf(row)));
    EXPECT_EQ(codes(row), "1/1");
    EXPECT_EQ(table.cell(ColSize, row), "7 Byte");
    EXPECT_FALSE(exists("gone.bin"));
    EXPECT_EQ(Probe::run(internet, server.url("/gone.bin")).bytes, 0u);
    EXPECT_EQ(board.tip(row), "Not started: HTTP status 404 (Not Found)");

    // A name under .invalid never resolves; the address's password is never shown.
    const int unknown = addTask("http://user:secret@exampel.invalid/f.bin", "f.bin");
    operations.startCurrentTask();
    EXPECT_EQ(board.tip(unknown), "Not started: the name 'exampel.invalid' could not be resolved");
    EXPECT_EQ(table.runOutcome(unknown).reason.find("secret"), std::string::npos);
}

TEST_F(TaskOperationsTest, OnlyHttpAndHttpsAreFetched)
{
    server.serve("/away", TestResource::redirect("file:///etc/hostname"));
    for (const std::string& url : {std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/hostname"),
                                  server.url("/away")}) {
        const int row = addTask(url, "hostname");
        operations.startCurrentTask();
        EXPECT_TRUE(slots.isEmpty(table.idOf(row))) << url;
        EXPECT_EQ(codes(row), "1/1") << url;
    }
    EXPECT_FALSE(exists("hostname"));
}

TEST_F(TaskOperationsTest, AWorkerWhoseOpenFailsAfterTheProbeLeavesTheRowNewAndTheFileAlone)
{
    TestResource flaky;
    flaky.body = body;
    flaky.firstStatuses = {200};
    flaky.status = 503;
    server.serve("/f.bin", flaky);
    writeFile(dir.path() / "f.bin", "an unrelated file");
    const int row = addTask(server.url("/f.bin"), "f.bin");
    operations.startCurrentTask();
    waitForWorker(row);
    EXPECT_EQ(codes(row), "1/1");
    EXPECT_EQ(fileAt("f.bin"), "an unrelated file");
}

TEST_F(TaskOperationsTest, DestinationsStayInsideThePathFolder)
{
    server.serve("/f.bin", body);
    const std::filesystem::path inner = dir.path() / "inner";
    std::filesystem::create_directory(inner);
    for (const std::string name : {"../x.bin", "a/b.bin", "..", ".", ""}) {
        const int row = addTask(server.url("/f.bin"), name);
        table.setCell(ColPath, row, inner.string());
        operations.startCurrentTask();
        ASSERT_NE(worker(row), nullptr) << name;
        EXPECT_EQ(worker(row)->DestFile, (inner / "url.htm").string()) << name;
        waitForWorker(row);
        table.setCell(ColStatus, row, std::string(Status::Cancelled)); // frees url.htm for the next row
    }
    EXPECT_EQ(readFile(inner / "url.htm"), body);
    EXPECT_FALSE(exists("x.bin"));
    EXPECT_FALSE(std::filesystem::exists(inner / "a"));
}

TEST_F(TaskOperationsTest, TwoRowsWithOneDestinationNeverShareTheFile)
{
    serveStalling("/a.bin");
    server.serve("/b.bin", TestServer::pattern(20'000));
    ProgressBoard board(table, slots, clock, formats);
    const int first = addTask(server.url("/a.bin"), "same.bin");
    const int second = addTask(server.url("/b.bin"), "same.bin");
    operations.startAllTasks();
    ASSERT_TRUE(server.waitUntilStalling());
    EXPECT_EQ(codes(first), "2/2");
    EXPECT_EQ(codes(second), "1/1");
    EXPECT_TRUE(slots.isEmpty(table.idOf(second)));
    EXPECT_EQ(board.tip(second), "Not started: \"same.bin\" is being written by another task");

    // Once the other is done, its file is still its own.
    operations.stopAllTasks();
    server.releaseStalls();
    server.serve("/a.bin", body);
    table.setCurrentRow(first);
    operations.startCurrentTask();
    waitForWorker(first);
    EXPECT_EQ(codes(first), "3/0");
    operations.startAllTasks();
    EXPECT_EQ(codes(second), "1/1");
    EXPECT_EQ(board.tip(second), "Not started: \"same.bin\" is another task's finished download");
    EXPECT_EQ(fileAt("same.bin"), body);
    EXPECT_TRUE(server.requestsFor("/b.bin").size() <= 2u); // probes only
}

TEST_F(TaskOperationsTest, StartByScheduleUsesTheFileNameCellElseTheUrlsName)
{
    server.serve("/files/from-url.bin", body);
    const int named = addTask(server.url("/files/from-url.bin"), "other.bin", Status::New, Process::Idle,
                              "14.04.2007 13:30:00");
    operations.startBySchedule(table.idOf(table.currentRow()));
    ASSERT_NE(worker(named), nullptr);
    EXPECT_EQ(worker(named)->DestFile, dir.file("other.bin"));
    EXPECT_EQ(worker(named)->priority(), ThreadPriority::BelowNormal);
    waitForWorker(named);
    EXPECT_EQ(fileAt("other.bin"), body);
    EXPECT_FALSE(exists("from-url.bin"));

    const int unnamed = addTask(server.url("/files/from-url.bin"), "", Status::New, Process::Idle, "14.04.2007 13:30:00");
    operations.startBySchedule(table.idOf(table.currentRow()));
    ASSERT_NE(worker(unnamed), nullptr);
    EXPECT_EQ(worker(unnamed)->DestFile, dir.file("from-url.bin"));
    waitForWorker(unnamed);

    const int unsafe = addTask(server.url("/files/from-url.bin"), "..", Status::New, Process::Idle, "14.04.2007 13:30:00");
    operations.startBySchedule(table.idOf(table.currentRow()));
    ASSERT_NE(worker(unsafe), nullptr);
    EXPECT_EQ(worker(unsafe)->DestFile, dir.file("url.htm"));
    waitForWorker(unsafe);

    const int running = addTask(server.url("/files/"), "", Status::Started, Process::Running, "14.04.2007 13:30:00");
    operations.startBySchedule(table.idOf(table.currentRow()));
    EXPECT_TRUE(slots.isEmpty(table.idOf(running)));
}

TEST_F(TaskOperationsTest, AnUnnamedDownloadTakesTheServersNameInsideItsFolderAndNeverOverAnotherFile)
{
    TestResource given;
    given.body = body;
    given.disposition = "attachment; filename=\"tool-2.3.tar.gz\"";
    server.serve("/dl/latest.php", given);
    given.disposition = "attachment; filename=../../etc/passwd";
    server.serve("/dl/evil.php", given);
    server.serve("/go", TestResource::redirect("/files/real.iso?sig=abc"));
    server.serve("/files/real.iso", body);
    const auto startAndWait = [this](const std::string& url, const std::string& name) {
        const int row = addTask(url, name);
        operations.startCurrentTask();
        waitForWorker(row);
        EXPECT_EQ(codes(row), "3/0") << url;
        return table.cell(ColFileName, row);
    };
    // The editor's name from the URL, an empty cell, and a name of the user's own.
    EXPECT_EQ(startAndWait(server.url("/dl/latest.php"), "latest.php"), "tool-2.3.tar.gz");
    EXPECT_EQ(startAndWait(server.url("/dl/latest.php"), ""), "tool-2.3 (1).tar.gz");
    EXPECT_EQ(startAndWait(server.url("/dl/latest.php"), "mine.bin"), "mine.bin");
    EXPECT_EQ(startAndWait(server.url("/dl/evil.php"), "evil.php"), "passwd");
    EXPECT_EQ(startAndWait(server.url("/go?id=1"), "go?id=1"), "real.iso");
    for (const char* name : {"tool-2.3.tar.gz", "tool-2.3 (1).tar.gz", "mine.bin", "passwd", "real.iso"})
        EXPECT_TRUE(fileAt(name) == body) << name;
    EXPECT_FALSE(exists("latest.php"));

    // A file of that name that is no task's is not replaced either.
    writeFile(dir.path() / "real (1).iso", "keep");
    writeFile(dir.path() / "real (2).iso", "keep");
    table.setCell(ColStatus, 5, std::string(Status::Cancelled));
    EXPECT_EQ(startAndWait(server.url("/go"), "go"), "real (3).iso");
    EXPECT_EQ(fileAt("real (2).iso"), "keep");
}

TEST_F(TaskOperationsTest, ASecondStartOfARunningTaskMakesNoSecondWorker)
{
    serveStalling("/f.bin");
    const int row = addTask(server.url("/f.bin"), "f.bin");
    operations.startCurrentTask();
    ThreadBase* first = slots.at(table.idOf(row));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(server.waitUntilStalling());
    const auto requestsBefore = server.requests().size();
    operations.startCurrentTask();
    operations.startAllTasks();
    EXPECT_EQ(slots.at(table.idOf(row)), first);
    EXPECT_EQ(server.requests().size(), requestsBefore);
    operations.stopCurrentTask();
}

TEST_F(TaskOperationsTest, StartAllSkipsRowsItDoesNotAdmitAndKeepsFailedProbesSizes)
{
    server.serve("/f.bin", body);
    server.serve("/g.bin", body);
    const int fresh = addTask(server.url("/f.bin"), "f.bin");
    const int finished = addTask(server.url("/f.bin"), "fin.bin", Status::Cancelled, Process::Finished);
    const int running = addTask(server.url("/f.bin"), "run.bin", Status::Started, Process::Running);
    const int scheduled = addTask(server.url("/f.bin"), "sch.bin", Status::New, Process::Idle, "14.04.2007 13:30:00");
    const int done = addTask(server.url("/f.bin"), "done.bin", Status::Done, Process::Idle);
    const int failing = addTask(server.url("/missing.bin"), "missing.bin");
    table.setCell(ColSize, failing, "7 Byte");
    const int resumed = addTask(server.url("/g.bin"), "g.bin", Status::Started, Process::Idle);
    writeFile(dir.path() / "g.bin", body.substr(0, 3000));

    operations.startAllTasks();
    for (const int row : {finished, running, scheduled, done, failing})
        EXPECT_TRUE(slots.isEmpty(table.idOf(row))) << row;
    ASSERT_NE(worker(fresh), nullptr);
    ASSERT_NE(worker(resumed), nullptr);
    EXPECT_EQ(worker(fresh)->priority(), ThreadPriority::AboveNormal);
    EXPECT_EQ(worker(resumed)->priority(), ThreadPriority::AboveNormal);
    EXPECT_EQ(worker(resumed)->CreateNew, 0);
    EXPECT_EQ(table.cell(ColSize, failing), "7 Byte");
    EXPECT_EQ(table.cell(ColSize, resumed), "48.83 KB");
    waitForWorker(fresh);
    waitForWorker(resumed);
    EXPECT_EQ(fileAt("f.bin"), body);
    EXPECT_EQ(fileAt("g.bin"), body);
    EXPECT_EQ(server.requestsFor("/f.bin").size(), 2u); // the fresh row's probe and worker only
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(codes(done), "3/1");
    EXPECT_EQ(codes(running), "2/2");
}

TEST_F(TaskOperationsTest, ChangingTheRefreshSpeedAffectsOnlyLaterStarts)
{
    serveStalling("/f.bin");
    speedItem = 0;
    const int slow = addTask(server.url("/f.bin"), "slow.bin");
    operations.startCurrentTask();
    speedItem = 2;
    const int fast = addTask(server.url("/f.bin"), "fast.bin");
    operations.startCurrentTask();
    speedItem = -1;
    const int unselected = addTask(server.url("/f.bin"), "none.bin");
    operations.startCurrentTask();
    ASSERT_NE(worker(slow), nullptr);
    ASSERT_NE(worker(fast), nullptr);
    ASSERT_NE(worker(unselected), nullptr);
    EXPECT_EQ(worker(slow)->RefreshEvery, 5000u);
    EXPECT_EQ(worker(fast)->RefreshEvery, 500u);
    EXPECT_EQ(worker(unselected)->RefreshEvery, 1000u);
    operations.stopAllTasks();
    EXPECT_EQ(table.cell(ColProcess, slow), "1");
    EXPECT_EQ(table.cell(ColProcess, fast), "1");
    EXPECT_EQ(table.cell(ColProcess, unselected), "1");
}

TEST_F(TaskOperationsTest, AStopWhileTheServerIsSilentReturnsAtOnceAndKeepsTheBytes)
{
    TestResource resource;
    resource.body = TestServer::pattern(1'000'000);
    resource.stallAt = 600'000;
    server.serve("/big.bin", resource);
    speedItem = 2; // a report every 500 reads
    const int row = addTask(server.url("/big.bin"), "big.bin");
    operations.startCurrentTask();
    ASSERT_TRUE(server.waitUntilStalling());
    queue.waitUntil([&] { return table.cell(ColSizeLoaded, row) == "500.00 KB"; });

    operations.stopCurrentTask();
    EXPECT_TRUE(server.stalling()); // the stop did not wait for the server

    EXPECT_EQ(codes(row), "2/1");
    EXPECT_TRUE(slots.isEmpty(table.idOf(row)));
    const std::string kept = fileAt("big.bin");
    EXPECT_GE(kept.size(), 500u * 1024u);
    EXPECT_EQ(kept, resource.body.substr(0, kept.size()));
    EXPECT_EQ(table.cell(ColSizeLoaded, row), CellFormats::sizeText(kept.size(), "."));
    EXPECT_TRUE(table.cell(ColTimeOfEnd, row).empty());
}

TEST_F(TaskOperationsTest, StoppingARowLoadedAsRunningOnlySetsItIdle)
{
    const int row = addTask("http://127.0.0.1:1/f.bin", "f.bin", Status::Started, Process::Running);
    operations.stopCurrentTask();
    EXPECT_EQ(codes(row), "2/1");
    const int other = addTask("http://127.0.0.1:1/g.bin", "g.bin", Status::Started, Process::Running);
    operations.stopAllTasks();
    EXPECT_EQ(codes(other), "2/1");
}

TEST_F(TaskOperationsTest, AStopRacingTheCompletionLeavesDoneAndIdle)
{
    server.serve("/f.bin", body);
    // Shared with the wake-up, which outlives this body if the wait fails.
    struct HandOver {
        std::mutex mutex;
        std::condition_variable queued;
        bool reportQueued = false;
    };
    const auto handOver = std::make_shared<HandOver>();
    queue.setWakeUp([handOver] {
        std::lock_guard lock(handOver->mutex);
        handOver->reportQueued = true;
        handOver->queued.notify_all();
    });
    const int row = addTask(server.url("/f.bin"), "f.bin");
    operations.startCurrentTask();
    {
        // 50 reads at "Normal": the first hand-over is the final one, after the data ran out.
        std::unique_lock lock(handOver->mutex);
        ASSERT_TRUE(handOver->queued.wait_for(lock, std::chrono::seconds(10), [&] { return handOver->reportQueued; }))
            << "the worker handed over no report within 10 s";
    }
    operations.stopCurrentTask();
    EXPECT_EQ(codes(row), "3/1");
    EXPECT_EQ(fileAt("f.bin"), body);

    operations.startCurrentTask();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "This file is loaded already!");
    EXPECT_TRUE(slots.isEmpty(table.idOf(row)));
}

TEST_F(TaskOperationsTest, AWorkerBlockedInItsFileIsAbandonedAndItsRowWaitsForItsEnd)
{
    server.serve("/f.bin", body);
    auto gate = std::make_shared<Gate>();
    outputFiles = [gate] { return std::make_unique<GatedOutputFile>(gate); };
    WorkerSlots impatientSlots{std::chrono::milliseconds(0)};
    TaskOperations blocked{TransferServices{services().worker, impatientSlots, dialogs, probes, [] { return 1; }}};
    const int row = addTask(server.url("/f.bin"), "f.bin");
    blocked.startCurrentTask();
    gate->waitUntilHolding();

    blocked.stopCurrentTask();
    EXPECT_TRUE(gate->holding()); // the stop returned while the worker was still blocked
    EXPECT_EQ(codes(row), "2/1");
    EXPECT_TRUE(impatientSlots.isEmpty(table.idOf(row)));
    EXPECT_TRUE(impatientSlots.isEnding(table.idOf(row)));
    const auto requestsBefore = server.requests().size();
    blocked.startCurrentTask(); // two workers would share the file: nothing happens
    blocked.startAllTasks();
    EXPECT_TRUE(impatientSlots.isEmpty(table.idOf(row)));
    EXPECT_EQ(server.requests().size(), requestsBefore);

    gate->open();
    queue.waitUntil([&] { return !impatientSlots.isEnding(table.idOf(row)); });
    EXPECT_EQ(codes(row), "2/1"); // its last reports were not applied
    EXPECT_EQ(fileAt("f.bin"), ""); // once awake it wrote nothing, although its bytes were there

    blocked.startCurrentTask();
    ThreadBase* next = impatientSlots.at(table.idOf(row));
    ASSERT_NE(next, nullptr);
    queue.waitUntil([next] { return next->finished(); });
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(fileAt("f.bin"), body);
}

TEST_F(TaskOperationsTest, CancelEndsARunningTaskAsCancelled)
{
    serveStalling("/f.bin");
    const int row = addTask(server.url("/f.bin"), "f.bin");
    operations.startCurrentTask();
    ASSERT_TRUE(server.waitUntilStalling());
    operations.cancelCurrentTask();
    EXPECT_EQ(codes(row), "4/0");
    EXPECT_TRUE(slots.isEmpty(table.idOf(row)));

    operations.startCurrentTask();
    operations.stopCurrentTask();
    EXPECT_EQ(codes(row), "4/0");
}

TEST_F(TaskOperationsTest, CancelAllSparesOnlyDoneTasks)
{
    serveStalling("/f.bin");
    const int done = addTask(server.url("/f.bin"), "done.bin", Status::Done, Process::Finished);
    const int running = addTask(server.url("/f.bin"), "run.bin");
    operations.startCurrentTask();
    const int idle = addTask(server.url("/f.bin"), "idle.bin");
    ASSERT_TRUE(server.waitUntilStalling());
    // A cancelled task is never resumed: its progress file goes, its partial file stays.
    writeFile(dir.path() / "idle.bin", "partial");
    ASSERT_FALSE(ProgressFile(dir.file("idle.bin")).write({server.url("/f.bin"), 9, "", "", 0, {}}));

    table.setCurrentRow(done);
    operations.cancelCurrentTask();
    EXPECT_EQ(codes(done), "3/0");

    operations.cancelAllTasks();
    EXPECT_EQ(codes(done), "3/0");
    EXPECT_EQ(codes(running), "4/0");
    EXPECT_EQ(codes(idle), "4/0");
    EXPECT_FALSE(std::filesystem::exists(dir.file("idle.bin.zv-progress")));
    EXPECT_EQ(fileAt("idle.bin"), "partial");
    EXPECT_TRUE(slots.isEmpty(table.idOf(running)));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TaskOperationsTest, SizesBeyondFourGiBAreProbedAndShown)
{
    TestResource huge;
    huge.generatedLength = 5ull * 1024 * 1024 * 1024;
    huge.delayPerChunk = std::chrono::milliseconds(20); // keeps the disk out of it
    server.serve("/huge.iso", huge);
    const int row = addTask(server.url("/huge.iso"), "huge.iso");
    operations.startCurrentTask();
    EXPECT_EQ(table.cell(ColSize, row), "5120.00 MB");
    operations.cancelCurrentTask();
    EXPECT_EQ(codes(row), "4/0");
}

TEST_F(TaskOperationsTest, HttpsDownloadsWithTheBundleNamedByCurlCaBundle)
{
    TestServer secure(TestServer::Scheme::Https);
    secure.serve("/f.bin", body);
    const int row = addTask(secure.url("/f.bin"), "f.bin");
    ::unsetenv("CURL_CA_BUNDLE");
    ProgressBoard board{table, slots, clock, formats};
    operations.startCurrentTask();
    EXPECT_TRUE(slots.isEmpty(table.idOf(row)));
    EXPECT_EQ(board.tip(row), "Not started: the server's certificate was refused");

    ::setenv("CURL_CA_BUNDLE", TestCertificate::instance().bundlePath().c_str(), 1);
    operations.startCurrentTask();
    ASSERT_NE(worker(row), nullptr);
    waitForWorker(row);
    ::unsetenv("CURL_CA_BUNDLE");
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(fileAt("f.bin"), body);
}

namespace {

// Starts whose probes are asked again after a passing failure, the waits recorded by the
// deferrer instead of taken.
class TaskOperationsRetryTest : public TaskOperationsTest {
protected:
    TransferServices retrying()
    {
        TransferServices withRetries = services();
        withRetries.worker.retries = RetryPolicy{};
        withRetries.deferrer = &deferrer;
        withRetries.progress = &board;
        return withRetries;
    }

    std::vector<int> waits() const
    {
        std::vector<int> milliseconds;
        for (const FakeDeferrer::Call& call : deferrer.calls)
            milliseconds.push_back(call.milliseconds);
        return milliseconds;
    }

    FakeDeferrer deferrer;
    ProgressBoard board{table, slots, clock, formats};
    TaskOperations retryingOperations{retrying()};
};

} // namespace

TEST_F(TaskOperationsRetryTest, ABusyServerIsAskedAgainAfterEachWaitAndTheTaskThenCompletes)
{
    TestResource busy;
    busy.body = body;
    busy.firstStatuses = {503, 503};
    server.serve("/f.bin", busy);
    const int row = addTask(server.url("/f.bin"), "f.bin");
    retryingOperations.startCurrentTask();
    EXPECT_EQ(waits(), std::vector<int>{1000});
    EXPECT_EQ(board.tip(row), "Waiting to retry (1 of 5): the server is busy (HTTP 503)");
    retryingOperations.startCurrentTask(); // the row still waits: nothing more is asked
    EXPECT_EQ(server.requestsFor("/f.bin").size(), 1u);
    EXPECT_EQ(codes(row), "1/1");

    deferrer.fireAll();
    EXPECT_EQ(waits(), std::vector<int>{2000});
    EXPECT_EQ(board.tip(row), "Waiting to retry (2 of 5): the server is busy (HTTP 503)");
    deferrer.fireAll();
    EXPECT_TRUE(deferrer.calls.empty());
    ASSERT_NE(worker(row), nullptr);
    waitForWorker(row);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(fileAt("f.bin"), body);
}

TEST_F(TaskOperationsRetryTest, AStopDuringTheWaitEndsItAtOnceAndStartsNothing)
{
    server.serve("/f.bin", TestResource::page(503, "busy"));
    const int row = addTask(server.url("/f.bin"), "f.bin");
    retryingOperations.startCurrentTask();
    ASSERT_TRUE(retryingOperations.isStartPending(table.idOf(row)));
    retryingOperations.stopCurrentTask();
    EXPECT_FALSE(retryingOperations.isStartPending(table.idOf(row)));
    EXPECT_EQ(board.tip(row), "Not started yet");
    deferrer.fireAll();
    EXPECT_EQ(server.requestsFor("/f.bin").size(), 1u);
    EXPECT_TRUE(slots.isEmpty(table.idOf(row)));
}

TEST_F(TaskOperationsRetryTest, APermanentFailureEndsTheStartAtOnceAndTheLastRetryEndsItToo)
{
    std::vector<std::string> failures;
    TransferServices told = retrying();
    told.startFailed = [&failures](const std::string& name, const std::string& reason) {
        failures.push_back(name + ": " + reason);
    };
    TaskOperations operationsTelling{told};
    server.serve("/gone.bin", TestResource::page(404, "gone"));
    server.serve("/busy.bin", TestResource::page(503, "busy"));
    addTask(server.url("/gone.bin"), "gone.bin");
    operationsTelling.startCurrentTask();
    EXPECT_TRUE(deferrer.calls.empty());
    const int busy = addTask(server.url("/busy.bin"), "busy.bin");
    operationsTelling.startCurrentTask();
    while (deferrer.fireAll() > 0) {}
    EXPECT_EQ(server.requestsFor("/busy.bin").size(), 6u);
    EXPECT_EQ(board.tip(busy), "Not started: the server is busy (HTTP 503)");
    EXPECT_EQ(failures, (std::vector<std::string>{"gone.bin: HTTP status 404 (Not Found)",
                                                  "busy.bin: the server is busy (HTTP 503)"}));
}

TEST(FileNames, NameFromUrlIsTheTextAfterTheLastSlash)
{
    EXPECT_EQ(FileNames::nameFromUrl("http://host/dir/file.bin"), "file.bin");
    EXPECT_EQ(FileNames::nameFromUrl("file.bin"), "file.bin");
    EXPECT_EQ(FileNames::nameFromUrl("http://host/dir/"), "");
    EXPECT_EQ(FileNames::nameFromUrl("http://host/a.tar.gz?X-Amz-Signature=4f/2a#x/y"), "a.tar.gz");
}

TEST(FileNames, UnsafeOrEmptyNamesFallBackToUrlHtm)
{
    for (const char* name : {"", ".", "..", "a/b.bin", "../x.bin", "/etc/passwd"})
        EXPECT_EQ(FileNames::destinationName(name), "url.htm") << name;
    EXPECT_EQ(FileNames::destinationName("x.bin"), "x.bin");
    EXPECT_EQ(FileNames::destinationName("..x"), "..x");
}

TEST(RefreshSpeed, ItemsMapToReadCountsAndNoSelectionToNormal)
{
    EXPECT_EQ(RefreshSpeed::readsBetweenReports(0), 5000u);
    EXPECT_EQ(RefreshSpeed::readsBetweenReports(1), 1000u);
    EXPECT_EQ(RefreshSpeed::readsBetweenReports(2), 500u);
    EXPECT_EQ(RefreshSpeed::readsBetweenReports(-1), 1000u);
    EXPECT_EQ(RefreshSpeed::readsBetweenReports(3), 1000u);
    EXPECT_STREQ(RefreshSpeed::ItemTexts[RefreshSpeed::DefaultItem], "Normal");
}

namespace {

// Starts whose probes wait until the test answers them.
class PendingStartTest : public TaskOperationsTest {
protected:
    ManualProbeRunner manual; // outlives the operations, which drop their pending starts at the end
    TaskOperations pendingOperations{TransferServices{services().worker, slots, dialogs, manual, [] { return 1; }}};
};

} // namespace

TEST_F(PendingStartTest, AnAnswerStartsTheRowOnlyIfItIsStillTheSameTask)
{
    server.serve("/f.bin", body);
    const std::vector<std::pair<std::string, std::function<void(int)>>> changes = {
        {"stopped", [&](int) { pendingOperations.stopCurrentTask(); }},
        {"cancelled", [&](int) { pendingOperations.cancelCurrentTask(); }},
        {"edited", [&](int row) { table.setCell(ColUrl, row, server.url("/other.bin")); }},
        {"opened in the editor", [&](int row) { pendingOperations.dropPendingStart(table.idOf(row)); }},
        {"list cleared", [&](int) { table.setRowCount(1); }},
    };
    for (const auto& [name, change] : changes) {
        table.setRowCount(1);
        const int row = addTask(server.url("/f.bin"), "f.bin");
        pendingOperations.startCurrentTask();
        pendingOperations.startCurrentTask(); // one probe per row at a time
        ASSERT_EQ(manual.pending.size(), 1u) << name;
        change(row);
        const std::string before = table.isTaskRow(row) ? codes(row) + table.cell(ColSize, row) : "";
        manual.answer(0, body.size());
        EXPECT_TRUE(slots.isEmpty(table.idOf(row))) << name;
        EXPECT_EQ(table.isTaskRow(row) ? codes(row) + table.cell(ColSize, row) : "", before) << name;
    }
    // Unchanged, the row starts when its answer comes.
    table.setRowCount(1);
    const int row = addTask(server.url("/f.bin"), "f.bin");
    pendingOperations.startCurrentTask();
    EXPECT_EQ(codes(row), "1/1");
    manual.answer(0, body.size());
    EXPECT_EQ(codes(row), "2/2");
    ASSERT_FALSE(slots.isEmpty(table.idOf(row)));
    waitForWorker(row);
    EXPECT_EQ(fileAt("f.bin"), body);
}

TEST_F(PendingStartTest, StartAllStartsEachRowAsItsAnswerComesAndStopAllDropsTheRest)
{
    server.serve("/f.bin", body);
    const int dead = addTask(server.url("/dead.bin"), "dead.bin");
    const int live = addTask(server.url("/f.bin"), "f.bin");
    const int later = addTask(server.url("/later.bin"), "later.bin");
    pendingOperations.startAllTasks();
    ASSERT_EQ(manual.pending.size(), 3u);
    // The live row's answer comes first: it does not wait for the dead one before it.
    manual.answer(1, body.size());
    EXPECT_EQ(codes(live), "2/2");
    EXPECT_EQ(codes(dead), "1/1");
    waitForWorker(live);

    pendingOperations.stopAllTasks();
    manual.answer(0, body.size());
    manual.answer(0, body.size());
    EXPECT_EQ(codes(dead) + codes(later), "1/11/1");
    EXPECT_TRUE(slots.isEmpty(table.idOf(dead)));
    EXPECT_TRUE(slots.isEmpty(table.idOf(later)));
}

namespace {

// A task whose link expired gets a new address through the commands; the question its start
// may raise waits in the deferrer.
class AddressChangeTest : public TaskOperationsTest {
protected:
    TransferServices asking()
    {
        TransferServices withQuestions = services();
        withQuestions.deferrer = &deferrer;
        return withQuestions;
    }

    // A run of the task at url that stops after 20,000 bytes of body, tagged "v1".
    int partialTask(const std::string& path)
    {
        TestResource cut;
        cut.body = body;
        cut.etag = "\"v1\"";
        cut.dropAt = 20'000;
        cut.drops = 2; // the probe's answer and the run's
        server.serve(path, cut);
        const int row = addTask(server.url(path), "");
        startAndWait(row);
        EXPECT_EQ(codes(row), "2/1");
        return row;
    }

    void startAndWait(int row)
    {
        table.setCurrentRow(row);
        asked.startCurrentTask();
        waitForWorker(row);
    }

    FakeDeferrer deferrer;
    TaskOperations asked{asking()};
    TaskCommands commands{table, asked, dialogs};
    const std::string newer = TestServer::patternBytes(11, body.size());
};

} // namespace

TEST_F(AddressChangeTest, ANewAddressOfTheSameFileGoesOnWhereThePartialFileEnds)
{
    const int row = partialTask("/old.bin");
    const std::string name = table.cell(ColFileName, row);
    EXPECT_EQ(name, "old.bin");
    server.serve("/old.bin", TestResource::page(403, "expired"));
    startAndWait(row);
    EXPECT_EQ(table.runOutcome(row).plainReason,
              "The link has expired or was refused (HTTP 403): right-click, Change address");

    EXPECT_FALSE(commands.changeAddress(table.idOf(row), "ftp://mirror/old.bin"));
    EXPECT_EQ(dialogs.messages.back().text, "Example for adress:\rhttp://\rhttps://");
    TestResource fresh;
    fresh.body = body;
    fresh.etag = "\"v1\"";
    server.serve("/cdn/old.bin", fresh);
    ASSERT_TRUE(commands.changeAddress(table.idOf(row), server.url("/cdn/old.bin?sig=2")));
    startAndWait(row);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(table.cell(ColFileName, row), name);
    EXPECT_TRUE(fileAt(name) == body);
    const auto requests = server.requestsFor("/cdn/old.bin");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().header("Range"), "bytes=20000-");
    EXPECT_EQ(requests.back().header("If-Range"), "\"v1\"");
    EXPECT_TRUE(deferrer.calls.empty());

    // A task with no partial file just starts at its new address.
    server.serve("/n.bin", body);
    const int fresh2 = addTask(server.url("/gone.bin"), "n.bin");
    ASSERT_TRUE(commands.changeAddress(table.idOf(fresh2), server.url("/n.bin")));
    startAndWait(fresh2);
    EXPECT_EQ(codes(fresh2), "3/0");
    EXPECT_TRUE(fileAt("n.bin") == body);
}

TEST_F(AddressChangeTest, AnotherVersionAtTheNewAddressIsKeptOutAndOnlyTheUsersStartAsks)
{
    const int row = partialTask("/a.bin");
    TestResource other;
    other.body = newer;
    other.etag = "\"v2\"";
    server.serve("/b.bin", other);
    ASSERT_TRUE(commands.changeAddress(table.idOf(row), server.url("/b.bin")));
    const std::string question = "The file at the new address is not the same file. Start it again from the beginning?";

    // Start all: the run stops with the question as its reason, and no box.
    asked.startAllTasks();
    waitForWorker(row);
    EXPECT_EQ(codes(row), "2/1");
    EXPECT_EQ(table.runOutcome(row).plainReason, question);
    EXPECT_TRUE(deferrer.calls.empty());
    EXPECT_TRUE(fileAt("a.bin") == body.substr(0, 20'000));

    // The user's start asks once; No changes nothing, Yes starts the file again.
    dialogs.yesNoAnswers = {false, true};
    startAndWait(row);
    EXPECT_EQ(deferrer.fireAll(), 1);
    EXPECT_EQ(dialogs.messages.back().text, question);
    EXPECT_EQ(codes(row), "2/1");
    EXPECT_TRUE(fileAt("a.bin") == body.substr(0, 20'000));
    startAndWait(row);
    EXPECT_EQ(deferrer.fireAll(), 1);
    waitForWorker(row);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_TRUE(fileAt("a.bin") == newer);
    EXPECT_TRUE(dialogs.yesNoAnswers.empty());
}
