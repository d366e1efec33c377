// The dock's questions on their own thread: answered by signal on the asker's
// thread, newer questions superseding older ones, and a server that refuses
// or never answers holding neither the asker nor the closing.
#include "history/run_browser_thread.h"

#include "history_fixtures.h"
#include "postgres_environment.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace ivora;
using namespace ivora::history;
using namespace ivora::history::testing;

namespace {

// Every answer a browser gave, with the thread it was given on.
struct Answers {
    explicit Answers(RunBrowserThread& browser) {
        QObject::connect(&browser, &RunBrowserThread::recent_runs_read, [this](const std::vector<RunSummary>& got) {
            runs.push_back(got);
            note_thread();
        });
        QObject::connect(&browser, &RunBrowserThread::results_read,
                         [this](const QString& key, const std::vector<PinResult>& got) {
                             results_of.push_back(key);
                             results.push_back(got);
                             note_thread();
                         });
        QObject::connect(&browser, &RunBrowserThread::failure_counts_read,
                         [this](const std::map<int, PinFailures>& got) {
                             counts.push_back(got);
                             note_thread();
                         });
        QObject::connect(&browser, &RunBrowserThread::failed,
                         [this](RunBrowserThread::Question question, const HistoryProblem& problem) {
                             failed_questions.push_back(question);
                             problems.push_back(problem);
                             note_thread();
                         });
    }
    void note_thread() { all_on_asker_thread = all_on_asker_thread && QThread::currentThread() == qApp->thread(); }
    std::size_t given() const { return runs.size() + results.size() + counts.size() + problems.size(); }

    std::vector<std::vector<RunSummary>> runs;
    std::vector<QString> results_of;
    std::vector<std::vector<PinResult>> results;
    std::vector<std::map<int, PinFailures>> counts;
    std::vector<RunBrowserThread::Question> failed_questions;
    std::vector<HistoryProblem> problems;
    bool all_on_asker_thread = true;
};

bool settles(const RunBrowserThread& browser) {
    return QTest::qWaitFor([&] { return !browser.busy(); }, 20000);
}

void write_two_runs(const HistoryLocation& location) {
    HistoryStore store(location);
    for (int run = 0; run < 2; ++run) {
        const RunRecord record = sample_run(QString("run-%1").arg(run), QString("SN-%1").arg(run), "hash-a", run);
        store.write_pin(record, sample_pin(0, Verdict::pass));
        store.write_pin(record, sample_pin(1, run == 0 ? Verdict::fail : Verdict::pass));
    }
}

class LocalHistory : public ::testing::Test {
protected:
    LocalHistory() : location(parse_history_location(dir.filePath("history.sqlite"))) { write_two_runs(location); }

    QTemporaryDir dir;
    HistoryLocation location;
    RunBrowserThread browser{location};
    Answers answers{browser};
};

TEST_F(LocalHistory, EachQuestionIsAnsweredBySignalOnTheAskersThread) {
    std::vector<bool> busy_states;
    QObject::connect(&browser, &RunBrowserThread::busy_changed, [&](bool busy) { busy_states.push_back(busy); });
    browser.ask_recent_runs("hash-a");
    browser.ask_results("run-0");
    browser.ask_failure_counts({"run-0", "run-1"});
    EXPECT_TRUE(browser.busy());
    ASSERT_TRUE(settles(browser));

    EXPECT_EQ(busy_states, (std::vector<bool>{true, false}));
    ASSERT_EQ(answers.runs.size(), 1u);
    ASSERT_EQ(answers.runs[0].size(), 2u);
    EXPECT_EQ(answers.runs[0][0].run.serial_number, "SN-1");  // newest first
    EXPECT_EQ(answers.results_of, std::vector<QString>{"run-0"});
    EXPECT_EQ(answers.results.at(0).size(), 2u);
    ASSERT_EQ(answers.counts.size(), 1u);
    EXPECT_EQ(answers.counts[0].at(1).failed, 1);
    EXPECT_EQ(answers.counts[0].at(1).tested, 2);
    EXPECT_TRUE(answers.problems.empty());
    EXPECT_TRUE(answers.all_on_asker_thread);
}

TEST_F(LocalHistory, ANewerQuestionSupersedesTheOlderOfItsKind) {
    browser.ask_recent_runs("hash-a");
    browser.ask_results("run-0");
    browser.ask_recent_runs("no such board");
    browser.ask_results("run-1");
    ASSERT_TRUE(settles(browser));
    ASSERT_EQ(answers.runs.size(), 1u);
    EXPECT_TRUE(answers.runs[0].empty());
    EXPECT_EQ(answers.results_of, std::vector<QString>{"run-1"});

    browser.ask_recent_runs("hash-a");
    browser.ask_failure_counts({"run-0"});
    browser.forget_questions();  // a new board: nothing asked for the old one is drawn
    EXPECT_FALSE(browser.busy());
    QTest::qWait(200);
    EXPECT_EQ(answers.runs.size(), 1u);
    EXPECT_TRUE(answers.counts.empty());
}

TEST(RunBrowserThreadFailures, UnopenableFileIsReportedBySignal) {
    RunBrowserThread browser(parse_history_location("/no/such/folder/history.sqlite"));
    Answers answers(browser);
    browser.ask_results("run-0");
    ASSERT_TRUE(settles(browser));
    ASSERT_EQ(answers.problems.size(), 1u);
    EXPECT_EQ(answers.failed_questions[0], RunBrowserThread::Question::results);
    EXPECT_TRUE(answers.problems[0].unreachable);
    EXPECT_TRUE(answers.results.empty());
}

// A TCP port on this host with nothing behind it, or with a listener that
// takes connections and never says a word, as a hung server does.
class Server {
public:
    enum class Kind { refusing, silent };
    explicit Server(Kind kind) {
        _listener.listen(QHostAddress::LocalHost);
        _port = _listener.serverPort();
        if (kind == Kind::refusing) _listener.close();
    }
    QString url() const { return QString("postgresql://bench:s3cret@127.0.0.1:%1/history").arg(_port); }

private:
    QTcpServer _listener;
    quint16 _port = 0;
};

class UnreachableServer : public ::testing::TestWithParam<Server::Kind> {};

TEST_P(UnreachableServer, NeitherHoldsTheAskerNorGoesUnsaid) {
    const Server server(GetParam());
    RunBrowserThread browser(parse_history_location(server.url()));
    Answers answers(browser);
    browser.ask_recent_runs("hash-a");
    EXPECT_EQ(answers.given(), 0u);  // the call returned before anything was read
    EXPECT_TRUE(browser.busy());
    ASSERT_TRUE(settles(browser));

    ASSERT_EQ(answers.problems.size(), 1u);
    EXPECT_EQ(answers.failed_questions[0], RunBrowserThread::Question::recent_runs);
    EXPECT_TRUE(answers.problems[0].unreachable);
    EXPECT_TRUE(answers.problems[0].detail.contains("bench@127.0.0.1"));
    EXPECT_FALSE(answers.problems[0].detail.contains("s3cret"));
    EXPECT_TRUE(answers.all_on_asker_thread);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreachableServer, ::testing::Values(Server::Kind::refusing, Server::Kind::silent));

TEST(RunBrowserThreadClosing, WhileAServerIsAwaitedGivesNoLateAnswer) {
    const Server server(Server::Kind::silent);
    auto browser = std::make_unique<RunBrowserThread>(parse_history_location(server.url()));
    Answers answers(*browser);
    browser->ask_recent_runs("hash-a");
    browser->ask_results("run-0");
    browser->ask_failure_counts({"run-0"});
    QTest::qWait(100);  // the first question is connecting now
    browser.reset();
    QTest::qWait(100);
    EXPECT_EQ(answers.given(), 0u);
}

TEST(RunBrowserThreadServer, ReadsOverItsOwnConnectionAndAgainAfterAnOutage) {
    IVORA_REQUIRE_POSTGRES();
    ScratchPostgres& server = *PostgresEnvironment::server();
    const HistoryLocation location = parse_history_location(server.create_database("browser_thread"));
    write_two_runs(location);
    RunBrowserThread browser(location);
    Answers answers(browser);
    browser.ask_recent_runs("hash-a");
    ASSERT_TRUE(settles(browser));
    ASSERT_EQ(answers.runs.size(), 1u);
    EXPECT_EQ(answers.runs[0].size(), 2u);

    server.stop();
    browser.ask_recent_runs("hash-a");
    ASSERT_TRUE(settles(browser));
    ASSERT_EQ(answers.problems.size(), 1u);

    server.start();
    browser.ask_recent_runs("hash-a");
    ASSERT_TRUE(settles(browser));
    ASSERT_EQ(answers.runs.size(), 2u);
    EXPECT_EQ(answers.runs[1].size(), 2u);
}

}  // namespace
