#include "TransferFixture.h"

#include "support/CategoryLog.h"
#include "tasks/CellFormats.h"
#include "tasks/ProgressFile.h"
#include "transfer/Retries.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <thread>

#include <gmock/gmock.h>

using ::testing::HasSubstr;

using namespace zv;
using namespace zv::test;

namespace fs = std::filesystem;

namespace {

// Lowers the process's file size limit while it lives: a write past it fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_oldHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        const rlimit lower{bytes, m_old.rlim_max};
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

// Runs out of memory on its second block.
class ExhaustedOutputFile final : public OutputFile {
public:
    bool write(const char* data, std::size_t size) override
    {
        if (++m_writes == 2)
            throw std::bad_alloc();
        return OutputFile::write(data, size);
    }

private:
    int m_writes = 0;
};

class TfileThreadTest : public TransferFixture {
protected:
    // Runs a worker for row directly, as a start would configure it, until it has ended.
    TfileThread* run(int row, const std::string& destFile, std::uint8_t createNew, std::uint32_t refreshEvery = 1000)
    {
        TfileThread* thread = start(row, destFile, createNew, refreshEvery);
        waitForWorker(row);
        return thread;
    }

    TfileThread* start(int row, const std::string& destFile, std::uint8_t createNew, std::uint32_t refreshEvery)
    {
        return launch(new TfileThread(services().worker), row, destFile, createNew, refreshEvery);
    }

    // Puts thread into the row's slot, configured as a start would, and starts it.
    TfileThread* launch(TfileThread* thread, int row, const std::string& destFile, std::uint8_t createNew,
                        std::uint32_t refreshEvery = 1000)
    {
        slots.put(table.idOf(row), ThreadPtr(thread));
        thread->Url = table.cell(ColUrl, row);
        thread->Task = table.idOf(row);
        thread->DestFile = destFile;
        thread->CreateNew = createNew;
        thread->RefreshEvery = refreshEvery;
        thread->Known = known;
        table.setCell(ColStatus, row, "2");
        table.setCell(ColProcess, row, "2");
        thread->resume();
        return thread;
    }

    std::string destination(const std::string& name) const { return dir.file(name); }

    // A new task at path (a name such as "/f.bin") whose first run stops after 20,000 bytes
    // of a body tagged "v1".
    int stoppedRun(const std::string& path)
    {
        TestResource first;
        first.body = body;
        first.etag = "\"v1\"";
        first.dropAt = 20'000;
        server.serve(path, first);
        const int row = addTask(server.url(path), path.substr(1));
        run(row, destination(path.substr(1)), 1);
        return row;
    }

    // Retries as the program makes them, each wait recorded with the requests for path the
    // server had seen by then instead of taken; whileWaiting runs in each wait.
    void recordRetries(const std::string& path, std::function<void()> whileWaiting = {})
    {
        retries = RetryPolicy{};
        waitBeforeRetry = [this, path, whileWaiting](std::chrono::milliseconds wait, Interrupter&) {
            waits.push_back(std::to_string(wait.count()) + " ms after " +
                            std::to_string(server.requestsFor(path).size()) + " requests");
            if (whileWaiting)
                whileWaiting();
            return true;
        };
    }

    std::vector<std::string> ranges(const std::string& path) const
    {
        std::vector<std::string> found;
        for (const RecordedRequest& request : server.requestsFor(path))
            found.push_back(request.header("Range"));
        return found;
    }

    const std::string body = TestServer::pattern(50'000);
    KnownTotal known; // what the row knew of the total before the start
    std::vector<std::string> waits; // written by the worker in its waits, read once it has ended
};

class TfileThreadRetries : public TfileThreadTest {};

// Runs processes that are killed; kept out of the ThreadSanitizer stage, which does not
// follow a fork of a process with threads.
class ProgressFileKills : public TfileThreadTest {};

} // namespace

TEST_F(TfileThreadTest, AFreshDownloadCompletesByteIdentical)
{
    server.serve("/f.bin", body);
    const int row = addTask(server.url("/f.bin"), "f.bin");
    writeFile(destination("f.bin"), "an older file of the same name, longer than nothing");
    run(row, destination("f.bin"), 1);
    EXPECT_EQ(fileAt("f.bin"), body);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(table.cell(ColSizeLoaded, row), "48.83 KB");
    EXPECT_EQ(table.cell(ColTimeOfEnd, row), "14.04.2007 13:30:00");
    EXPECT_EQ(doneSounds, 1);
    const auto requests = server.requestsFor("/f.bin");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("User-Agent"), "Zare Vantrel");
}

TEST_F(TfileThreadTest, AResumeAsksForTheRestAndNeverReportsLessThanThePartialFile)
{
    server.serve("/f.bin", body);
    const int row = addTask(server.url("/f.bin"), "f.bin", Status::Started);
    writeFile(destination("f.bin"), body.substr(0, 3000));
    const TfileThread* worker = run(row, destination("f.bin"), 0, 1);
    EXPECT_EQ(fileAt("f.bin"), body);
    EXPECT_EQ(codes(row), "3/0");
    // The meter the window reads: the whole from the answer's Content-Range, not its length.
    EXPECT_EQ(worker->Meter->total(), body.size());
    EXPECT_EQ(worker->Meter->held(), body.size());
    const auto requests = server.requestsFor("/f.bin");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Range"), "bytes=3000-");
    ASSERT_FALSE(sizeLoadedWrites.empty());
    EXPECT_EQ(sizeLoadedWrites.front(), "3.93 KB"); // 3000 bytes and the first read
    for (const std::string& text : sizeLoadedWrites) {
        ASSERT_NE(text.find(" KB"), std::string::npos) << text;
        EXPECT_GE(std::stod(text), 2.93) << text;
    }
}

TEST_F(TfileThreadTest, AServerIgnoringRangesNeverGetsOtherBytesAppended)
{
    TestResource resource;
    resource.body = body;
    resource.ranges = false;
    server.serve("/f.bin", resource);
    const int row = addTask(server.url("/f.bin"), "f.bin", Status::Started);
    writeFile(destination("f.bin"), body.substr(0, 3000));
    const TfileThread* worker = run(row, destination("f.bin"), 0);
    EXPECT_EQ(fileAt("f.bin"), body);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(worker->Meter->total(), body.size()); // a whole answer starts at the first byte
}

TEST_F(TfileThreadTest, AResourceShorterThanRefreshEveryReadsGivesOneSizeUpdate)
{
    server.serve("/f.bin", body); // 49 reads
    const int row = addTask(server.url("/f.bin"), "f.bin");
    run(row, destination("f.bin"), 1, 500);
    EXPECT_EQ(sizeLoadedWrites, std::vector<std::string>{"48.83 KB"});
}

TEST_F(TfileThreadTest, ProgressComesEveryRefreshEveryReads)
{
    server.serve("/f.bin", body);
    const int row = addTask(server.url("/f.bin"), "f.bin");
    run(row, destination("f.bin"), 1, 10);
    // Reads 10 to 40 of 1024 bytes each; read 50 is the empty one at the end; then the final report.
    const std::vector<std::string> expected = {"10.00 KB", "20.00 KB", "30.00 KB", "40.00 KB",
                                               "48.83 KB", "48.83 KB"};
    EXPECT_EQ(sizeLoadedWrites, expected);
}

TEST_F(TfileThreadTest, AnEmptyResourceCompletesAtOnceKeepingSizeLoaded)
{
    server.serve("/empty.bin", std::string());
    const int row = addTask(server.url("/empty.bin"), "empty.bin");
    table.setCell(ColSizeLoaded, row, "1.00 KB");
    run(row, destination("empty.bin"), 1);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(table.cell(ColSizeLoaded, row), "1.00 KB");
    EXPECT_TRUE(exists("empty.bin"));
    EXPECT_EQ(fileAt("empty.bin"), "");
}

TEST_F(TfileThreadTest, AResumeOfAWholeFileCompletesAndLeavesItUntouched)
{
    server.serve("/f.bin", body);
    const int row = addTask(server.url("/f.bin"), "f.bin", Status::Started);
    writeFile(destination("f.bin"), body);
    const auto before = std::filesystem::last_write_time(destination("f.bin"));
    run(row, destination("f.bin"), 0);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(fileAt("f.bin"), body);
    EXPECT_EQ(std::filesystem::last_write_time(destination("f.bin")), before);
    EXPECT_EQ(table.cell(ColSizeLoaded, row), "48.83 KB");
}

TEST_F(TfileThreadTest, AResumeTheServerCannotContinueRestartsCompletesOrStopsAsItsTotalSays)
{
    // A resource shorter than the partial file (a 416 with its total) is another file: the
    // partial file stays as it is until the user says otherwise.
    server.serve("/short.bin", body.substr(0, 2000));
    const int shorter = addTask(server.url("/short.bin"), "short.bin", Status::Started);
    writeFile(destination("short.bin"), body.substr(0, 3000));
    run(shorter, destination("short.bin"), 0);
    EXPECT_EQ(codes(shorter), "2/1");
    EXPECT_EQ(fileAt("short.bin"), body.substr(0, 3000));
    EXPECT_THAT(table.runOutcome(shorter).plainReason, HasSubstr("a different file (Edit, then OK"));

    // A 206 from another offset tells another total: the file starts afresh.
    TestResource wrong;
    wrong.body = body;
    wrong.rangesFrom = 7000;
    server.serve("/wrong.bin", wrong);
    const int shifted = addTask(server.url("/wrong.bin"), "wrong.bin", Status::Started);
    writeFile(destination("wrong.bin"), "stale bytes of another version");
    run(shifted, destination("wrong.bin"), 0);
    EXPECT_EQ(codes(shifted), "3/0");
    EXPECT_EQ(fileAt("wrong.bin"), body);

    // A 416 without its total, and a fresh answer without a length: nothing is learned.
    TestResource silent;
    silent.body = body;
    silent.rangeTotals = false;
    silent.framing = BodyFraming::Chunked;
    server.serve("/silent.bin", silent);
    const int unknown = addTask(server.url("/silent.bin"), "silent.bin", Status::Started);
    writeFile(destination("silent.bin"), body + "more than the resource");
    run(unknown, destination("silent.bin"), 0);
    EXPECT_EQ(codes(unknown), "2/1");
    EXPECT_EQ(fileAt("silent.bin"), body + "more than the resource");
}

TEST_F(TfileThreadTest, DoneOnlyWithTheWholeTotalAndAPageNeverReplacesAPartialFile)
{
    // Every 206 ends short of its total, the first answer (a 200) is cut at 50,000: each
    // short answer goes on at once from its end, and only the whole total is done.
    const std::string whole = TestServer::pattern(200'000);
    TestResource pieces;
    pieces.body = whole;
    pieces.rangeLength = 30'000;
    pieces.dropAt = 50'000;
    server.serve("/pieces.bin", pieces);
    recordRetries("/pieces.bin");
    const int row = addTask(server.url("/pieces.bin"), "pieces.bin");
    run(row, destination("pieces.bin"), 1);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(fileAt("pieces.bin"), whole);
    EXPECT_EQ(ranges("/pieces.bin"), (std::vector<std::string>{"", "bytes=50000-", "bytes=80000-", "bytes=110000-",
                                                                "bytes=140000-", "bytes=170000-"}));
    EXPECT_EQ(waits, std::vector<std::string>{"1000 ms after 1 requests"}); // the cut only

    // A login page answering the resume of a partial file whose size the row knew.
    TestResource page = TestResource::page(200, "<html>please log in</html>");
    page.ranges = false;
    page.contentType = "text/html";
    server.serve("/page.bin", page);
    const int resumed = addTask(server.url("/page.bin"), "page.bin", Status::Started);
    writeFile(destination("page.bin"), whole.substr(0, 100'000));
    known.sizeText = "195.31 KB";
    run(resumed, destination("page.bin"), 0);
    EXPECT_EQ(codes(resumed), "2/1");
    EXPECT_EQ(fileAt("page.bin"), whole.substr(0, 100'000));
}

TEST_F(TfileThreadTest, AChangedFileIsNeverGlued)
{
    // Replaced by a version of the same size between a cut and the retry: If-Range brings it
    // whole, and it starts the file afresh.
    const std::string newer = TestServer::patternBytes(11, body.size());
    TestResource first;
    first.body = body;
    first.etag = "\"v1\"";
    first.dropAt = 20'000;
    server.serve("/f.bin", first);
    recordRetries("/f.bin", [&] {
        TestResource second;
        second.body = newer;
        second.etag = "\"v2\"";
        server.serve("/f.bin", second);
    });
    const int row = addTask(server.url("/f.bin"), "f.bin");
    run(row, destination("f.bin"), 1);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(fileAt("f.bin"), newer);
    const auto requests = server.requestsFor("/f.bin");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("If-Range"), "\"v1\"");

    // Grown between a stop and a resume: another total is another file.
    server.serve("/grown.bin", body + newer);
    const int grown = addTask(server.url("/grown.bin"), "grown.bin", Status::Started);
    writeFile(destination("grown.bin"), body.substr(0, 3000));
    known.sizeText = "48.83 KB";
    run(grown, destination("grown.bin"), 0);
    EXPECT_EQ(codes(grown), "2/1");
    EXPECT_EQ(fileAt("grown.bin"), body.substr(0, 3000));
}

TEST_F(TfileThreadTest, AVersionReplacedBetweenAStopAndAResumeStartsTheFileAfresh)
{
    // The first run stops with a partial file; its progress file keeps the version for the
    // resume, also when the server sends its parts whatever If-Range says.
    const std::string newer = TestServer::patternBytes(11, body.size());
    for (const bool ignoresIfRange : {false, true}) {
        const int row = stoppedRun("/f.bin");
        ASSERT_EQ(codes(row), "2/1");
        const auto stored = ProgressFile(destination("f.bin")).read();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->validator, "\"v1\"");
        EXPECT_EQ(fs::status(destination("f.bin.zv-progress")).permissions(), fs::perms::owner_read | fs::perms::owner_write);

        TestResource second;
        second.body = newer;
        second.etag = "\"v2\"";
        second.ignoresIfRange = ignoresIfRange;
        server.serve("/f.bin", second);
        const std::size_t asked = server.requestsFor("/f.bin").size();
        run(row, destination("f.bin"), 0);
        EXPECT_EQ(codes(row), "3/0");
        EXPECT_EQ(fileAt("f.bin"), newer) << ignoresIfRange;
        EXPECT_EQ(server.requestsFor("/f.bin").at(asked).header("If-Range"), "\"v1\"");
        EXPECT_FALSE(fs::exists(destination("f.bin.zv-progress")));
    }

    // Another URL's progress file beside a partial file is not this one's: a plain resume.
    server.serve("/g.bin", body);
    const int row = addTask(server.url("/g.bin"), "g.bin", Status::Started);
    writeFile(destination("g.bin"), body.substr(0, 3000));
    ASSERT_FALSE(ProgressFile(destination("g.bin")).write({server.url("/other.bin"), body.size(), "\"x\"", "", 0, {}}));
    run(row, destination("g.bin"), 0);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(fileAt("g.bin"), body);
    EXPECT_EQ(server.requestsFor("/g.bin").front().header("If-Range"), "");
    EXPECT_EQ(ranges("/g.bin"), std::vector<std::string>{"bytes=3000-"});
}

TEST_F(TfileThreadTest, APageOrARefusalAfterAStopKeepsThePartialFileAndSaysWhatToDo)
{
    // The first run stops at 20,000 bytes; its progress file keeps that the file is no page.
    const int row = stoppedRun("/f.bin");
    ASSERT_EQ(codes(row), "2/1");
    const std::string partial = fileAt("f.bin");
    ASSERT_EQ(partial, body.substr(0, 20'000));

    // A login page as the part asked for, and as a whole answer: neither is written.
    for (const bool ranges : {true, false}) {
        TestResource page;
        page.body = std::string(body.size(), 'x');
        page.etag = "\"v1\"";
        page.contentType = "text/html; charset=utf-8";
        page.ranges = ranges;
        server.serve("/f.bin", page);
        run(row, destination("f.bin"), 0);
        EXPECT_EQ(codes(row), "2/1");
        EXPECT_EQ(table.runOutcome(row).plainReason, "the server sent a web page instead of the file") << ranges;
        EXPECT_EQ(fileAt("f.bin"), partial);
    }

    // An expired link once bytes have arrived; on the very first request it is the status.
    for (const int status : {403, 410}) {
        server.serve("/f.bin", TestResource::page(status, "no"));
        run(row, destination("f.bin"), 0);
        EXPECT_EQ(table.runOutcome(row).plainReason, "The link has expired or was refused (HTTP " +
                                                         std::to_string(status) + "): right-click, Change address");
        EXPECT_EQ(fileAt("f.bin"), partial);
    }
    server.serve("/new.bin", TestResource::page(403, "no"));
    const int fresh = addTask(server.url("/new.bin"), "new.bin");
    run(fresh, destination("new.bin"), 1);
    EXPECT_EQ(table.runOutcome(fresh).plainReason, "HTTP status 403 (Forbidden)");
}

TEST_F(ProgressFileKills, AWriteKilledAtAnyMomentLeavesTheOldOrTheNewFileAndTheResumeIsWhole)
{
    TestResource resource;
    resource.body = body;
    resource.etag = "\"v1\"";
    server.serve("/f.bin", resource);
    // Two records of a download over several connections, 13 pieces; the file holds the pieces
    // either map counts (0 to 9) and zeros where none was written yet, as after a preallocation.
    const std::vector<ProgressRecord> written = {
        {server.url("/f.bin"), body.size(), "\"v1\"", "application/octet-stream", 4096, "1111100000000"},
        {server.url("/f.bin"), body.size(), "\"v1\"", "application/octet-stream", 4096, "1000011111000"}};
    const ProgressFile progress(destination("f.bin"));
    std::mt19937 random(std::random_device{}());
    for (int kill = 0; kill < 20; ++kill) {
        writeFile(destination("f.bin"), body.substr(0, 10 * 4096) + std::string(body.size() - 10 * 4096, '\0'));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(ready[0]);
            for (std::size_t number = 0;; ++number) {
                progress.write(written[number % 2]);
                if (::write(ready[1], "w", 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        const int writes = std::uniform_int_distribution<int>(1, 3)(random);
        for (int done = 0; done < writes; ++done)
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);

        const auto stored = progress.read();
        ASSERT_TRUE(stored == written[0] || stored == written[1]) << "a torn progress file, kill " << kill;
        const int row = addTask(server.url("/f.bin"), "f.bin", Status::Started);
        const std::size_t asked = server.requestsFor("/f.bin").size();
        run(row, destination("f.bin"), 0);
        ASSERT_EQ(codes(row), "3/0") << "kill " << kill;
        ASSERT_EQ(fileAt("f.bin"), body) << "kill " << kill;
        EXPECT_EQ(server.requestsFor("/f.bin").at(asked).header("If-Range"), "\"v1\"");
    }
}

TEST_F(TfileThreadTest, ABrokenBodyEndsStoppedWithoutRetriesAndWithThemGoesOnWhereTheFileEnds)
{
    for (const BodyFraming framing : {BodyFraming::Length, BodyFraming::Chunked}) {
        TestResource resource;
        resource.body = body;
        resource.framing = framing;
        resource.dropAt = 20'000;
        server.serve("/f.bin", resource);
        const int row = addTask(server.url("/f.bin"), "f.bin");
        run(row, destination("f.bin"), 1);
        EXPECT_EQ(codes(row), "2/1");
        EXPECT_EQ(fileAt("f.bin"), body.substr(0, 20'000));
        EXPECT_EQ(doneSounds, 0);
        EXPECT_THAT(table.runReason(row), HasSubstr("body cut short"));

        run(row, destination("f.bin"), 0);
        EXPECT_EQ(codes(row), "3/0");
        EXPECT_EQ(fileAt("f.bin"), body);
        EXPECT_EQ(table.runReason(row), "");
        doneSounds = 0;
    }

    // With retries, five drops in a row are ridden out by one run: each retry asks for the
    // rest from where the file ends, and each new byte starts the count (and the waits) again.
    TestResource flaky;
    flaky.body = body;
    flaky.dropAtRequest = {{0, 7'000}, {1, 15'000}, {2, 22'000}, {3, 30'000}, {4, 41'000}};
    server.serve("/flaky.bin", flaky);
    recordRetries("/flaky.bin");
    const int row = addTask(server.url("/flaky.bin"), "flaky.bin");
    run(row, destination("flaky.bin"), 1, 5);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(fileAt("flaky.bin"), body);
    const std::vector<std::string> asked = {"", "bytes=7000-", "bytes=15000-", "bytes=22000-", "bytes=30000-",
                                            "bytes=41000-"};
    EXPECT_EQ(ranges("/flaky.bin"), asked);
    const std::vector<std::string> waited = {"1000 ms after 1 requests", "1000 ms after 2 requests",
                                             "1000 ms after 3 requests", "1000 ms after 4 requests",
                                             "1000 ms after 5 requests"};
    EXPECT_EQ(waits, waited);
    // Reads go on being counted across the retries: 56 in all, a report every 5, and the last.
    EXPECT_EQ(sizeLoadedWrites.size(), 12u);
}

TEST_F(TfileThreadTest, SilenceBeyondTheLimitEndsStoppedWithoutRetriesAndWithThemIsAskedAgain)
{
    CurlSessionFactory impatient(InternetLimits{std::chrono::seconds(2), std::chrono::milliseconds(200), std::chrono::seconds(2)});
    const auto runImpatient = [&](int row, const std::string& name) {
        launch(new TfileThread(WorkerServices{queue, impatient, table, formats, clock, {}, {}, retries, waitBeforeRetry}),
               row, destination(name), 1);
        waitForWorker(row);
    };
    TestResource resource;
    resource.body = body;
    resource.stallAt = 5000;
    server.serve("/f.bin", resource);
    const int row = addTask(server.url("/f.bin"), "f.bin");
    runImpatient(row, "f.bin");
    EXPECT_EQ(codes(row), "2/1");
    EXPECT_EQ(fileAt("f.bin"), body.substr(0, 5000));
    EXPECT_TRUE(server.stalling());
    EXPECT_THAT(table.runReason(row), HasSubstr("no data"));

    // The answer pauses until the first wait: the retry gets the rest.
    TestResource paused;
    paused.body = body;
    paused.pauseAt = 5000;
    server.serve("/paused.bin", paused);
    recordRetries("/paused.bin", [this] { server.releaseStalls(); });
    const int again = addTask(server.url("/paused.bin"), "paused.bin");
    runImpatient(again, "paused.bin");
    EXPECT_EQ(codes(again), "3/0");
    EXPECT_EQ(fileAt("paused.bin"), body);
    EXPECT_EQ(ranges("/paused.bin"), (std::vector<std::string>{"", "bytes=5000-"}));
    EXPECT_EQ(waits, std::vector<std::string>{"1000 ms after 1 requests"});
}

TEST_F(TfileThreadTest, AFailedOpenInCreateModeLeavesStatusNewAndTheFileAlone)
{
    server.serve("/f.bin", TestResource::page(503, "try later"));
    const int row = addTask(server.url("/f.bin"), "f.bin");
    writeFile(destination("f.bin"), "someone else's file");
    run(row, destination("f.bin"), 1);
    EXPECT_EQ(codes(row), "1/1");
    EXPECT_EQ(fileAt("f.bin"), "someone else's file");
    EXPECT_EQ(table.cell(ColSizeLoaded, row), "0 Byte");
}

TEST_F(TfileThreadTest, LocalFileErrorsEndStoppedWithoutAMessage)
{
    server.serve("/f.bin", body);
    writeFile(destination("plain"), "a regular file");
    std::filesystem::create_directory(destination("folder"));
    ASSERT_EQ(::mkfifo(destination("pipe").c_str(), 0600), 0); // no reader: opening it would block
    const std::string threadName = readFile("/proc/self/comm");
    struct Case {
        std::string destFile;
        std::uint8_t createNew;
        std::string codes;
    };
    const std::vector<Case> cases = {
        {destination("missing/f.bin"), 1, "1/1"}, // never created: the next start creates afresh
        {destination("missing/f.bin"), 0, "2/1"},
        {destination("plain/f.bin"), 1, "1/1"},   // ENOTDIR
        {destination("folder"), 1, "1/1"},        // EISDIR
        {destination("folder"), 0, "2/1"},
        {destination("pipe"), 1, "1/1"},          // only regular files are written
        {destination("pipe"), 0, "2/1"},
        {"/dev/full", 1, "1/1"},
        {"/proc/self/comm", 1, "1/1"},            // a kernel interface, not storage
    };
    for (const Case& c : cases) {
        const int row = addTask(server.url("/f.bin"), "f.bin");
        run(row, c.destFile, c.createNew);
        EXPECT_EQ(codes(row), c.codes) << c.destFile << " " << int(c.createNew);
    }
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(exists("missing"));
    EXPECT_EQ(fileAt("plain"), "a regular file");
    EXPECT_EQ(readFile("/proc/self/comm"), threadName);
}

TEST_F(TfileThreadTest, AWriteFailureMidTransferEndsStopped)
{
    server.serve("/f.bin", body);
    const int row = addTask(server.url("/f.bin"), "f.bin");
    {
        FileSizeLimit limit(20'000);
        run(row, destination("f.bin"), 1);
    }
    EXPECT_EQ(codes(row), "2/1");
    EXPECT_EQ(fileAt("f.bin"), body.substr(0, 20'000));
    EXPECT_EQ(doneSounds, 0);
}

TEST_F(TfileThreadTest, AFolderUnderDevSuchAsShmStillTakesDownloads)
{
    if (!std::filesystem::is_directory("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm";
    TempDir shm("/dev/shm");
    server.serve("/f.bin", body);
    const int row = addTask(server.url("/f.bin"), "f.bin");
    run(row, shm.file("f.bin"), 1);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(readFile(shm.file("f.bin")), body);
}

TEST_F(TfileThreadTest, AFileReplacedWhileTheBodyIsReadIsNotDoneAndTheNextStartCreatesItAfresh)
{
    TestResource resource;
    resource.body = body;
    resource.pauseAt = 5000;
    server.serve("/f.bin", resource);
    const int row = addTask(server.url("/f.bin"), "f.bin");
    start(row, destination("f.bin"), 1, 1);
    // A progress report means the file exists; the body cannot end before the release.
    queue.waitUntil([this] { return !sizeLoadedWrites.empty(); });
    std::filesystem::remove(destination("f.bin"));
    writeFile(destination("f.bin"), "someone else's file");
    server.releaseStalls();
    waitForWorker(row);
    EXPECT_EQ(codes(row), "1/1");
    EXPECT_EQ(fileAt("f.bin"), "someone else's file");
    EXPECT_EQ(doneSounds, 0);

    operations.startCurrentTask();
    ASSERT_NE(worker(row), nullptr);
    EXPECT_EQ(worker(row)->CreateNew, 1);
    waitForWorker(row);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(fileAt("f.bin"), body);
}

TEST_F(TfileThreadTest, ABodyThatThrowsEndsWithTheReportsOfAStoppedRun)
{
    server.serve("/f.bin", body);
    outputFiles = [] { return std::make_unique<ExhaustedOutputFile>(); };
    const int row = addTask(server.url("/f.bin"), "f.bin");
    run(row, destination("f.bin"), 1);
    EXPECT_EQ(codes(row), "2/1");
    EXPECT_EQ(table.cell(ColSizeLoaded, row), "1.00 KB");
    EXPECT_EQ(fileAt("f.bin"), body.substr(0, 1024));
}

TEST_F(TfileThreadTest, AResumeWhosePartialFileIsGoneStartsAfresh)
{
    server.serve("/f.bin", body);
    const int row = addTask(server.url("/f.bin"), "f.bin", Status::Started);
    run(row, destination("f.bin"), 0);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(fileAt("f.bin"), body);
}

TEST_F(TfileThreadTest, SizesBeyondFourGiBAreReportedInFull)
{
    const int row = addTask("http://127.0.0.1:1/never", "big.iso");
    TfileThread thread(services().worker);
    thread.Task = table.idOf(row);
    thread.Loaded = 5ull * 1024 * 1024 * 1024;
    thread.ShowProgress(); // on the main thread, as a report runs
    EXPECT_EQ(table.cell(ColSizeLoaded, row), "5120.00 MB");
}

TEST_F(TfileThreadRetries, BusyAnswersAreWaitedOutAsRetryAfterSaysAndALongerWaitEndsTheRun)
{
    // The probe's answer is fine; the worker's first two are not.
    TestResource busy;
    busy.body = body;
    busy.firstStatuses = {200, 503, 503};
    busy.retryAfter = "2";
    server.serve("/f.bin", busy);
    recordRetries("/f.bin");
    TaskOperations retrying{services()};
    const int row = addTask(server.url("/f.bin"), "f.bin");
    retrying.startCurrentTask();
    waitForWorker(row);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_EQ(fileAt("f.bin"), body);
    EXPECT_EQ(server.requestsFor("/f.bin").size(), 4u);
    const std::vector<std::string> waited = {"2000 ms after 2 requests", "2000 ms after 3 requests"};
    EXPECT_EQ(waits, waited);

    TestResource tooBusy = busy;
    tooBusy.firstStatuses = {};
    tooBusy.status = 503;
    tooBusy.retryAfter = "61";
    server.serve("/later.bin", tooBusy);
    const int later = addTask(server.url("/later.bin"), "later.bin");
    run(later, destination("later.bin"), 1);
    EXPECT_EQ(codes(later), "1/1");
    EXPECT_EQ(server.requestsFor("/later.bin").size(), 1u);
    EXPECT_EQ(waits, waited);
    EXPECT_THAT(table.runReason(later), HasSubstr("HTTP status 503 (Retry-After 61 s)"));
    EXPECT_THAT(table.runReason(later), HasSubstr("longer wait than 60 s"));
}

TEST_F(TfileThreadRetries, PermanentFailuresEndTheRunAtOnce)
{
    server.serve("/gone.bin", TestResource::page(404, "not here"));
    recordRetries("/gone.bin");
    const int gone = addTask(server.url("/gone.bin"), "gone.bin");
    run(gone, destination("gone.bin"), 1);
    EXPECT_EQ(codes(gone), "1/1");
    EXPECT_EQ(server.requestsFor("/gone.bin").size(), 1u);
    EXPECT_EQ(table.runReason(gone), "HTTP status 404");

    TestServer secure(TestServer::Scheme::Https);
    secure.serve("/f.bin", body);
    ::unsetenv("CURL_CA_BUNDLE"); // the test certificate is trusted nowhere
    const int refused = addTask(secure.url("/f.bin"), "refused.bin");
    run(refused, destination("refused.bin"), 1);
    EXPECT_EQ(codes(refused), "1/1");
    EXPECT_THAT(table.runReason(refused), HasSubstr("TLS certificate refused"));

    server.serve("/f.bin", body);
    const int full = addTask(server.url("/f.bin"), "f.bin");
    {
        FileSizeLimit limit(20'000);
        run(full, destination("f.bin"), 1);
    }
    EXPECT_EQ(codes(full), "2/1");
    EXPECT_EQ(server.requestsFor("/f.bin").size(), 1u);
    EXPECT_EQ(fileAt("f.bin"), body.substr(0, 20'000));
    EXPECT_EQ(table.runReason(full), "local file error: File too large");
    EXPECT_TRUE(waits.empty());
}

TEST_F(TfileThreadRetries, SixFailuresInARowWithoutANewByteEndTheRunAfterFiveRetries)
{
    // Every answer for the rest is dropped before its first body byte.
    TestResource dropping;
    dropping.body = body;
    dropping.dropAt = 3000;
    dropping.drops = 1000;
    server.serve("/f.bin", dropping);
    recordRetries("/f.bin");
    CategoryLog log("zv.transfer");
    const std::string secretUrl = "http://user:secret@" + server.baseUrl().substr(7) + "/f.bin";
    const int row = addTask(secretUrl, "f.bin", Status::Started);
    writeFile(destination("f.bin"), body.substr(0, 3000));
    run(row, destination("f.bin"), 0);
    EXPECT_EQ(codes(row), "2/1");
    EXPECT_EQ(fileAt("f.bin"), body.substr(0, 3000));
    EXPECT_EQ(ranges("/f.bin"), std::vector<std::string>(6, "bytes=3000-"));
    const std::vector<std::string> waited = {"1000 ms after 1 requests", "2000 ms after 2 requests",
                                             "4000 ms after 3 requests", "8000 ms after 4 requests",
                                             "16000 ms after 5 requests"};
    EXPECT_EQ(waits, waited);
    EXPECT_THAT(table.runReason(row), HasSubstr("body cut short"));
    EXPECT_THAT(table.runReason(row), HasSubstr("gave up after 5 retries"));
    EXPECT_EQ(worker(row)->lastRunReason(), table.runReason(row));
    EXPECT_EQ(table.runOutcome(row).plainReason, "the connection broke before the end");
    EXPECT_EQ(table.runOutcome(row).retries, 5);

    // The developer's log: one line for the run's end, without the password.
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("run end http://user:***@127.0.0.1:"));
    EXPECT_THAT(lines[0], HasSubstr("offset 3000 bytes 0 reason \"body cut short"));
    EXPECT_THAT(lines[0], HasSubstr("retries 5"));
    EXPECT_THAT(lines[0], ::testing::Not(HasSubstr("secret")));
}

TEST_F(TfileThreadRetries, AStopDuringAWaitBeforeARetryEndsTheRunAtOnce)
{
    server.serve("/f.bin", TestResource::page(503, "busy"));
    retries = RetryPolicy{5, {std::chrono::hours(1)}, std::chrono::seconds(60)};
    std::atomic<bool> waiting{false};
    waitBeforeRetry = [&](std::chrono::milliseconds wait, Interrupter& stop) {
        waiting = true;
        queue.notify();
        return stop.sleepFor(wait); // as the program waits
    };
    const int row = addTask(server.url("/f.bin"), "f.bin");
    start(row, destination("f.bin"), 1, 1000);
    queue.waitUntil([&] { return waiting.load(); });
    slots.destroy(table.idOf(row));
    // It ended within the stop limit (an abandoned worker would still be ending), without
    // another request to the server.
    EXPECT_FALSE(slots.isEnding(table.idOf(row)));
    EXPECT_EQ(server.requestsFor("/f.bin").size(), 1u);
    EXPECT_EQ(codes(row), "1/1");
    EXPECT_EQ(table.runReason(row), "interrupted by a stop");
}

namespace {

// Stands still, so a limited reader is never granted a byte; tells the test's queue each
// time a worker reads it.
class StillClock final : public Clock {
public:
    explicit StillClock(HandOverQueue& queue) : m_queue(queue) {}
    LocalDateTime now() const override { return {}; }
    std::chrono::steady_clock::time_point steadyNow() const override
    {
        ++reads;
        m_queue.notify();
        return {};
    }

    mutable std::atomic<int> reads{0};

private:
    HandOverQueue& m_queue;
};

} // namespace

TEST_F(TfileThreadTest, AStopWhileTheSpeedLimitHoldsTheWorkerBackEndsTheRunAtOnce)
{
    StillClock still(queue);
    speed = std::make_shared<SpeedLimiter>(still);
    speed->setLimit(1); // the first byte is due a second after the start
    server.serve("/f.bin", body);
    const int row = addTask(server.url("/f.bin"), "f.bin");
    start(row, destination("f.bin"), 1, 1000);
    queue.waitUntil([&] { return still.reads.load() >= 1; }); // it asked, and was told to wait
    slots.destroy(table.idOf(row));
    EXPECT_FALSE(slots.isEnding(table.idOf(row))); // not abandoned: it ended within the stop limit
    EXPECT_EQ(codes(row), "2/1");
    EXPECT_EQ(table.runReason(row), "interrupted by a stop");
    EXPECT_EQ(fileAt("f.bin"), ""); // not a byte beyond the limit
}

TEST(Retries, EachOfThePolicysWaitsIsSpreadByTheDrawnFactorButARetryAfterIsNot)
{
    RetryPolicy policy;
    policy.spread = [] { return 1.2; };
    Retries retries(policy);
    EXPECT_EQ(retries.after(FailureReason::httpStatus(503)), std::chrono::milliseconds(1200));
    EXPECT_EQ(retries.after(FailureReason::httpStatus(503, std::chrono::seconds(3))), std::chrono::milliseconds(3000));
}

namespace {

// Each reading of the monotonic clock moves it a second on: ten seconds of a connection's
// pace pass within a few watches.
class SteppingClock final : public Clock {
public:
    LocalDateTime now() const override { return {}; }
    std::chrono::steady_clock::time_point steadyNow() const override
    {
        return std::chrono::steady_clock::time_point{} + std::chrono::seconds(++m_readings);
    }

private:
    mutable std::atomic<std::int64_t> m_readings{0};
};

// Reserves no blocks: refused, or told done without a byte set aside (the file keeps its length).
class UnreservedFile final : public OutputFile {
public:
    explicit UnreservedFile(int answer) : m_answer(answer) {}

protected:
    int allocate(int, std::uint64_t, std::uint64_t) override { return m_answer; }

private:
    int m_answer;
};

class TfileThreadPieces : public TfileThreadTest {
protected:
    TfileThreadPieces() { connections = 4; }

    // A 20 MiB file and a bit, whose server takes ranges and names its version.
    static TestResource largeFile()
    {
        TestResource resource;
        resource.generatedLength = Length;
        resource.etag = "\"v1\"";
        resource.tellsRanges = true;
        return resource;
    }

    bool holdsTheFile(const std::string& name) const { return fileAt(name) == TestServer::pattern(Length); }

    static constexpr std::uint64_t Length = (std::uint64_t{20} << 20) + 12'345;
};

} // namespace

TEST_F(TfileThreadPieces, ALargeFileGoesOverSeveralConnectionsOfOneVersionIntoTheFileItself)
{
    server.serve("/f.bin", largeFile());
    const int row = addTask(server.url("/f.bin"), "f.bin");
    const TfileThread* worker = run(row, destination("f.bin"), 1);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_TRUE(holdsTheFile("f.bin"));
    EXPECT_EQ(worker->Meter->held(), Length);
    const auto requests = server.requestsFor("/f.bin");
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(requests[0].header("Range"), "");
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_THAT(requests[i].header("Range"), ::testing::MatchesRegex("bytes=[0-9]+-[0-9]+"));
        EXPECT_EQ(requests[i].header("If-Range"), "\"v1\"");
    }
    // No piece files, and the progress file went with the done.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(TfileThreadPieces, PartsAServerGetsWrongEndOnFewerConnectionsAndAnotherVersionStartsAfresh)
{
    struct Case {
        std::string name;
        std::function<void(TestResource&)> fault;
        std::size_t wholeRequests; // requests without a range: 2 when the file started afresh
    };
    const std::vector<Case> cases = {
        {"200 to a range", [](TestResource& r) { r.ranges = false; }, 1},
        {"206 from another offset", [](TestResource& r) { r.rangesFrom = 4096; }, 1},
        {"206 of another total", [](TestResource& r) { r.totalTold = Length + 1; }, 1},
        {"short 206", [](TestResource& r) { r.rangeLength = 1000; }, 1},
        {"ETag changed on the third request", [](TestResource& r) { r.etagChangesAt = 2, r.laterEtag = "\"v2\""; }, 2},
    };
    for (const Case& c : cases) {
        TestResource resource = largeFile();
        c.fault(resource);
        server.serve("/" + c.name, resource);
        const int row = addTask(server.url("/" + c.name), "f.bin");
        run(row, destination("f.bin"), 1);
        EXPECT_EQ(codes(row), "3/0") << c.name << ": " << table.runReason(row);
        EXPECT_TRUE(holdsTheFile("f.bin")) << c.name;
        const auto requests = server.requestsFor("/" + c.name);
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.header("Range").empty(); }),
                  c.wholeRequests) << c.name;
    }
}

TEST_F(TfileThreadPieces, AStalledConnectionsRangeIsTakenOverAndTheDownloadCompletesWhileItStillStalls)
{
    TestResource resource = largeFile();
    resource.stallAt = 1 << 20;
    resource.stallsOnlyRequest = 0;
    server.serve("/f.bin", resource);
    SteppingClock stepping;
    WorkerServices services = TransferFixture::services().worker;
    const int row = addTask(server.url("/f.bin"), "f.bin");
    launch(new TfileThread(WorkerServices{services.mainThread, services.internet, services.table, services.formats,
                                          stepping, services.completed, {}, services.retries, {}, {}, {}, 4, {}}),
           row, destination("f.bin"), 1);
    waitForWorker(row);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_TRUE(holdsTheFile("f.bin"));
    EXPECT_TRUE(server.stalling()); // done by the others, not by the stalled answer's end
    server.releaseStalls();
}

TEST_F(TfileThreadPieces, ARefusedPreallocationStillCompletesAndAFullDiskEndsStoppedNeverDone)
{
    server.serve("/f.bin", largeFile());
    outputFiles = [] { return std::make_unique<UnreservedFile>(EOPNOTSUPP); };
    const int refused = addTask(server.url("/f.bin"), "refused.bin");
    {
        TfileThread* thread = new TfileThread(services().worker);
        launch(thread, refused, destination("refused.bin"), 1);
        waitForWorker(refused);
    }
    EXPECT_EQ(codes(refused), "3/0");
    EXPECT_TRUE(holdsTheFile("refused.bin"));

    // Told reserved, so the writes find the limit: a disk that fills while the connections write.
    outputFiles = [] { return std::make_unique<UnreservedFile>(0); };
    const int full = addTask(server.url("/f.bin"), "full.bin");
    {
        FileSizeLimit limit(4 << 20);
        launch(new TfileThread(services().worker), full, destination("full.bin"), 1);
        waitForWorker(full);
    }
    EXPECT_EQ(codes(full), "2/1");
    EXPECT_THAT(table.runReason(full), HasSubstr("too large"));
    EXPECT_EQ(doneSounds, 1);
    EXPECT_TRUE(exists(std::string("full.bin") + std::string(ProgressFile::Suffix)));
}

TEST_F(TfileThreadPieces, AStopEndsEveryConnectionWithinTheStopLimit)
{
    TestResource resource = largeFile();
    resource.delayPerChunk = std::chrono::milliseconds(20); // about 6 s over four connections
    server.serve("/f.bin", resource);
    const int row = addTask(server.url("/f.bin"), "f.bin");
    const TfileThread* worker = start(row, destination("f.bin"), 1, 1000);
    queue.waitUntil([&] { return worker->Meter->connections() == 4; });
    slots.destroy(table.idOf(row));
    EXPECT_FALSE(slots.isEnding(table.idOf(row))); // not abandoned: every connection ended in time
    EXPECT_EQ(codes(row), "2/1");
    EXPECT_EQ(table.runReason(row), "interrupted by a stop");
    EXPECT_TRUE(exists(std::string("f.bin") + std::string(ProgressFile::Suffix)));
}

TEST_F(TfileThreadPieces, APartialFileGivenItsLengthButWithoutItsMapCountsOnlyUpToItsFirstHole)
{
    server.serve("/f.bin", largeFile());
    const int row = addTask(server.url("/f.bin"), "f.bin", Status::Started);
    {
        OutputFile partial; // the first MiB written, the rest only reserved, the map lost
        ASSERT_EQ(partial.create(destination("f.bin")), OutputFile::OpenResult::Opened);
        const std::string first = TestServer::pattern(1 << 20);
        ASSERT_TRUE(partial.write(first.data(), first.size()));
        ASSERT_NE(partial.preallocate(Length), OutputFile::Preallocation::Failed);
        ASSERT_TRUE(partial.close());
    }
    run(row, destination("f.bin"), 0);
    EXPECT_EQ(codes(row), "3/0");
    EXPECT_TRUE(holdsTheFile("f.bin"));
    EXPECT_EQ(server.requestsFor("/f.bin").at(0).header("Range"), "bytes=1048576-");
}
