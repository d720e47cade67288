#include "platform/log.h"

#include "platform/files.h"
#include "platform/log_file.h"
#include "support.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

namespace trelvon {
namespace {

using testing::ElementsAre;

constexpr uid_t root = 0;
// The account that runs the services, and one outside its group. Each is its own group.
constexpr uid_t serviceAccount = 4242;
constexpr uid_t otherAccount = 4343;

// The log's folder as the package makes it: the service account's, mode 750.
struct PackagedLogFolder {
    PackagedLogFolder() {
        if (chmod(top.path().c_str(), 0711) != 0 || mkdir(folder.c_str(), 0750) != 0 ||
            chown(folder.c_str(), serviceAccount, serviceAccount) != 0) {
            throwSystemError(folder);
        }
    }

    const TemporaryDirectory top;
    const std::string folder = top / "zentrova";
    const std::string log = folder + "/trelvon.log";
};

struct Outcome {
    int status = -1;
    std::string errors;
};

// Runs the work in a process of its own, as that account and under that umask. The status is 1 if the work threw.
Outcome runAs(uid_t account, mode_t mask, const std::function<void()>& work) {
    int errors[2];
    if (pipe(errors) != 0) {
        throwSystemError("pipe");
    }
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(errors[1], STDERR_FILENO);
        umask(mask);
        if (account != root && (setgroups(0, nullptr) != 0 || setgid(account) != 0 || setuid(account) != 0)) {
            _exit(2);
        }
        try {
            work();
        } catch (const std::exception&) {
            _exit(1);
        }
        _exit(0);
    }
    close(errors[1]);
    Outcome outcome;
    char buffer[512];
    for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;) {
        outcome.errors.append(buffer, got);
    }
    close(errors[0]);
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        outcome.status = WEXITSTATUS(status);
    }
    return outcome;
}

class Log : public testing::Test {
protected:
    void configure(const std::string& appender, const std::string& more = "") {
        const ScopedVariable root("TRELVON_ROOT", directory.path());
        replaceFile(propertyFile, "log4j.rootLogger=INFO, f\nlog4j.appender.f=org.apache.log4j." + appender + R"(
            log4j.appender.f.File=${TRELVON_ROOT}/x.log
            log4j.appender.f.layout=org.apache.log4j.PatternLayout
            log4j.appender.f.layout.ConversionPattern=%p %c %m%n
        )" + more);
        configureLogging(propertyFile);
    }

    void SetUp() override {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }

    // Whatever was printed would have ended up in a reply. A skipped test printed only the reason for its skip, which
    // goes back where the test runner meant it to go.
    void TearDown() override {
        configureLogging("");
        const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        if (IsSkipped()) {
            std::fputs(printed.c_str(), stdout);
            return;
        }
        EXPECT_EQ(printed, "");
    }

    const TemporaryDirectory settings;
    const TemporaryDirectory directory;
    const std::string propertyFile = settings / "log.properties";
    const std::string logFile = directory / "x.log";
    const Logger log{"root"};
};

TEST_F(Log, FollowsLevelsAndLayoutAndKeepsEveryByte) {
    configure("FileAppender", "log4j.logger.appConfig=DEBUG");
    const HiddenInLogs hidden({"s3cret"});
    log.debug("left out");
    log.info("{}", "é \xff {} %n");
    log.warn("pwd {}", "s3cret");
    Logger("appConfig").debug("{}", 1);
    EXPECT_EQ(readFile(logFile), "INFO root é \xff {} %n\nWARN root pwd ****\nDEBUG appConfig 1\n");
}

TEST_F(Log, MakesTheDirectory) {
    configure("FileAppender", "log4j.appender.f.File=${TRELVON_ROOT}/\\u00e9/b/x.log");
    log.error("x");
    EXPECT_EQ(readFile(directory / "é/b/x.log"), "ERROR root x\n");
}

TEST_F(Log, AMissingOrFaultyConfigurationIsSilent) {
    configureLogging(propertyFile);
    log.error("x");
    configure("NoSuchAppender");
    log.error("x");
    for (const char* fault : {"log4j.appender.f.layout=NoSuchLayout", "log4j.rootLogger=DEBUG, absent",
                              "log4j.rootLogger=", "broken=\\u"}) {
        configure("FileAppender", fault);
        log.error("x");
    }
    EXPECT_THAT(directory.sortedNames(), ElementsAre());
}

// Root's one-shot commands, the services' account and commands through sudo write one log, whichever makes it.
TEST(LogFile, EveryWriterGetsInWhoeverMakesItAndWhateverTheUmask) {
    if (geteuid() != root) {
        GTEST_SKIP() << "only root can write as other accounts";
    }
    const PackagedLogFolder packaged;
    const LogFile log{.path = packaged.log};
    for (const mode_t mask : {0022, 0002, 0077}) {
        for (const auto& [first, second] : {std::pair{root, serviceAccount}, std::pair{serviceAccount, root}}) {
            SCOPED_TRACE(fmt::format("umask {:03o}, made by {}, then {}", mask, first, second));
            std::filesystem::remove(log.path);
            EXPECT_EQ(runAs(first, mask, [&] { log.append("first\n"); }).status, 0);
            EXPECT_EQ(runAs(second, mask, [&] { log.append("second\n"); }).status, 0);
            EXPECT_EQ(readFile(log.path), "first\nsecond\n");
            struct stat status{};
            stat(log.path.c_str(), &status);
            EXPECT_EQ(fmt::format("{:o}", status.st_mode & 07777), "660");
            EXPECT_EQ(status.st_gid, serviceAccount);
        }
    }
}

TEST_F(Log, AWriterThatCannotWriteTheLogSaysSoOnceAndGoesOn) {
    if (geteuid() != root) {
        GTEST_SKIP() << "only root can write as other accounts";
    }
    const PackagedLogFolder packaged;
    configure("FileAppender", "log4j.appender.f.File=" + packaged.log);
    const Outcome outsider = runAs(otherAccount, 0022, [&] {
        log.error("lost");
        log.error("lost too");
        std::fputs("went on\n", stderr);
    });
    EXPECT_EQ(outsider.status, 0);
    EXPECT_EQ(outsider.errors, "trelvon: cannot write the log, whose lines are lost: " + packaged.log +
                                   ": Permission denied\nwent on\n");

    const Outcome service = runAs(serviceAccount, 0077, [&] { log.error("kept"); });
    EXPECT_EQ(service.errors, "");
    EXPECT_EQ(readFile(packaged.log), "ERROR root kept\n");
}

TEST_F(Log, RollsOverAFileOfAnEarlierDay) {
    replaceFile(logFile, "old\n");
    constexpr std::time_t midMarch2020 = 1'584'273'600;
    const utimbuf times{midMarch2020, midMarch2020};
    utime(logFile.c_str(), &times);
    configure("DailyRollingFileAppender");
    log.info("new");
    EXPECT_THAT(directory.sortedNames(), ElementsAre("x.log", testing::MatchesRegex(R"(x\.log\.2020-03-1[56])")));
    EXPECT_EQ(readFile(logFile), "INFO root new\n");

    utime(logFile.c_str(), &times);
    configure("DailyRollingFileAppender", "log4j.appender.f.datePattern='-'yyyy-MM'.old'");
    log.info("newer");
    EXPECT_EQ(readFile(logFile + "-2020-03.old"), "INFO root new\n");
}

TEST_F(Log, RollsOverAFullFile) {
    configure("RollingFileAppender", "log4j.appender.f.MaxFileSize=1KB\nlog4j.appender.f.MaxBackupIndex=2");
    for (const char letter : std::string("abcdefg")) {
        log.info("{}", std::string(600, letter));
    }
    EXPECT_THAT(directory.sortedNames(), ElementsAre("x.log", "x.log.1", "x.log.2"));
    EXPECT_THAT(readFile(logFile + ".2"), testing::MatchesRegex("INFO root c+\nINFO root d+\n"));
    EXPECT_THAT(readFile(logFile), testing::MatchesRegex("INFO root g+\n"));
}

TEST(LogDeathTest, TheProcessMayEndWhileAThreadIsLogging) {
    const TemporaryDirectory directory;
    replaceFile(directory / "log.properties", R"(
        log4j.rootLogger=DEBUG, f
        log4j.appender.f=org.apache.log4j.FileAppender
        log4j.appender.f.File=/dev/null
        log4j.appender.f.layout=org.apache.log4j.SimpleLayout
    )");
    const auto endWhileLogging = [&] {
        configureLogging(directory / "log.properties");
        // Holds the process in the middle of its exit handlers.
        std::atexit([] { usleep(50'000); });
        std::thread([] {
            for (;;) {
                Logger("root").error("x");
            }
        }).detach();
        usleep(50'000);
        std::exit(0);
    };
    EXPECT_EXIT(endWhileLogging(), testing::ExitedWithCode(0), "");
}

TEST(Secrets, AreHiddenWhole) {
    const struct {
        std::vector<std::string> secrets;
        const char* text;
        const char* hidden;
    } cases[] = {
        {{""}, "plain", "plain"},
        {{"1234"}, "x1234y 12341234 121234", "x****y ******** 12****"},
        {{"pass", "password"}, "password pass", "**** ****"},
        {{"abcd", "cdef"}, "abcdef", "****"},
        {{"abcdefgh", "cdef"}, "abcdefg", "ab****g"},
        {{"1", "on"}, "1 1001 '1' extension on", "**** 1001 '****' extension ****"},
    };
    for (const auto& [secrets, text, hidden] : cases) {
        const HiddenInLogs scope(secrets);
        EXPECT_EQ(hideSecrets(text), hidden);
    }
}

TEST(Secrets, ScopesNestAndBelongToTheirThread) {
    const HiddenInLogs outer({"first"});
    {
        const HiddenInLogs inner({"second"});
        EXPECT_EQ(hideSecrets("first second"), "**** ****");
        std::thread([] { EXPECT_EQ(hideSecrets("first"), "first"); }).join();
    }
    EXPECT_EQ(hideSecrets("first second"), "**** second");
}

// A search for each secret in turn would not end within the test's time limit.
TEST(Secrets, MayBeVeryMany) {
    std::vector<std::string> secrets;
    std::string line;
    std::string hidden;
    for (int i = 0; i < 100'000; ++i) {
        line += secrets.emplace_back(std::to_string(i)) + ' ';
        hidden += "**** ";
    }
    const HiddenInLogs scope(secrets);
    EXPECT_TRUE(hideSecrets(line) == hidden);
}

}  // namespace
}  // namespace trelvon
