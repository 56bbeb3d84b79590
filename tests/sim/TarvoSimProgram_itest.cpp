// The tarvo-sim program as a user starts it beside the program: a link to the bus, the demo
// instruments or the slaves asked for, the second-series instrument on a line of its own, and a
// clean exit on SIGTERM.

#include "support/RawTerminalClient.h"

#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Declared so that `posix_spawn` can pass the test's own environment on to the program.
extern char** environ;

namespace sim_TarvoSimProgram_itest {

namespace {

namespace fs = std::filesystem;

// `SetUp` gives each test a private directory for its links. The program is taken from beside the
// test binary. `TearDown` kills and reaps a child still running, then removes the directory,
// ignoring errors.
class TarvoSimProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // `mkdtemp` replaces the XXXXXX in place, so the template must be a writable array.
        char tmpl[] = "/tmp/tarvo-sim-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        link = dir / "bus0";
        trelvanLink = dir / "bus1";
        program = fs::read_symlink("/proc/self/exe").parent_path() / "tarvo-sim";
        ASSERT_TRUE(fs::exists(program)) << program;
    }

    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Starts the program and returns its first line on stdout ("" when it ended without one).
    std::string start(std::vector<std::string> args) {
        // The child's stdout goes to the pipe's write end. The parent reads the first line from
        // the read end.
        int out[2];
        if (::pipe(out) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // The child does not need the read end, so it is closed there.
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), program.string());
        // The second-series link is placed in the private directory unless the test gave its own
        // link or turned `giveTrelvanLink` off.
        if (giveTrelvanLink && std::find(args.begin(), args.end(), "--trelvan-link") == args.end()) {
            args.push_back("--trelvan-link");
            args.push_back(trelvanLink.string());
        }
        std::vector<char*> argv;
        // The pointers refer into `args`, which lives until `posix_spawn` has returned.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            ::close(out[0]);
            // pid -1 tells `TearDown` that there is no child to kill.
            pid = -1;
            return {};
        }
        std::string line;
        char c;
        // Reads one byte at a time until a newline or end of file. It blocks while the program has
        // written nothing.
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        // The read end stays open for `nextLine` and is closed by `stop` or `exitStatus`.
        outFd = out[0];
        return line;
    }

    // Sends the signal and reaps the child. It returns the exit code, or -1 when the child did not
    // exit normally (for example when the signal killed it), so a 0 means the program handled the
    // signal and exited cleanly.
    int stop(int signal) {
        int status = 0;
        ::kill(pid, signal);
        ::waitpid(pid, &status, 0);
        pid = -1;
        ::close(outFd);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Returns "" at end of file. Like `start`, it blocks while the program stays silent.
    std::string nextLine() {
        std::string line;
        char c;
        while (::read(outFd, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // Reaps a program that ends by itself, such as after a startup error.
    int exitStatus() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        ::close(outFd);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir, link, trelvanLink, program;
    // Off: the program chooses the second-series link itself.
    bool giveTrelvanLink = true;
    pid_t pid = -1;
    int outFd = -1;
};

TEST_F(TarvoSimProgram, ServesTheSlavesAskedForBehindTheLinkAndRemovesItOnExit) {
    const std::string first = start({"--link", link.string(), "--slaves", "1,5"});
    ASSERT_EQ(first.rfind("pty /dev/pts/", 0), 0u) << first;
    ASSERT_TRUE(fs::is_symlink(link));
    // `substr(4)` drops the "pty " prefix, so the link must point at the announced device.
    EXPECT_EQ(fs::read_symlink(link).string(), first.substr(4));

    modbus_t* ctx = modbus_new_rtu(link.c_str(), 9600, 'N', 8, 2);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    modbus_set_response_timeout(ctx, 0, 300000);
    std::uint16_t values[100];
    modbus_set_slave(ctx, 5);
    // Slave 5 answers 100 registers from 0, while reading 2 from 99 on slave 1 is refused as an
    // illegal address. Slave 2 was not asked for, so it stays silent until the timeout.
    EXPECT_EQ(modbus_read_registers(ctx, 0, 100, values), 100) << modbus_strerror(errno);
    modbus_set_slave(ctx, 1);
    EXPECT_EQ(modbus_read_registers(ctx, 99, 2, values), -1);
    EXPECT_EQ(errno, EMBXILADD);
    modbus_set_slave(ctx, 2);
    EXPECT_EQ(modbus_read_registers(ctx, 0, 1, values), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    modbus_close(ctx);
    modbus_free(ctx);

    EXPECT_EQ(stop(SIGTERM), 0);
    // `symlink_status` also sees a dangling link, so this checks that the link itself is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(TarvoSimProgram, ServesOneInstrumentPerGenerationFromTheDatabaseByDefault) {
    ASSERT_EQ(start({"--link", link.string()}).rfind("pty ", 0), 0u);
    // After the pty line the program lists the link, each demo slave in order, then the
    // second-series line.
    EXPECT_EQ(nextLine(), "link " + link.string());
    EXPECT_EQ(nextLine(), "slave 3 firmware 3.1.09 serial 300109 controller");
    EXPECT_EQ(nextLine(), "slave 4 firmware 4.4.12 serial 400412 controller");
    EXPECT_EQ(nextLine(), "slave 5 firmware 5.4.15 serial 500415 controller");
    EXPECT_EQ(nextLine(), "slave 6 firmware 6.0.10 serial 600010 controller pressure");
    const std::string second = nextLine();
    EXPECT_EQ(second.rfind("second series pty /dev/pts/", 0), 0u) << second;
    EXPECT_NE(second.find(" link " + trelvanLink.string() + " firmware 2.05.5 serial 200505"),
              std::string::npos)
        << second;

    modbus_t* ctx = modbus_new_rtu(link.c_str(), 9600, 'N', 8, 2);
    ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
    modbus_set_response_timeout(ctx, 0, 300000);
    const std::uint16_t versionWords[] = {0x0319, 0x044C, 0x054F, 0x060A};
    for (int slave = 3; slave <= 6; ++slave) {
        std::uint16_t word = 0;
        modbus_set_slave(ctx, slave);
        EXPECT_EQ(modbus_read_registers(ctx, 33, 1, &word), 1) << modbus_strerror(errno);
        EXPECT_EQ(word, versionWords[slave - 3]);
    }
    modbus_close(ctx);
    modbus_free(ctx);
    EXPECT_EQ(stop(SIGTERM), 0);
}

TEST_F(TarvoSimProgram, ServesTheSecondSeriesInstrumentBehindItsOwnLink) {
    ASSERT_EQ(
        start({"--link", link.string(), "--trelvan-link", trelvanLink.string(), "--trelvan-serial", "123456"})
            .rfind("pty ", 0),
        0u);
    // Skips the link line and the four slave lines, so the next line is the second-series line.
    for (int i = 0; i < 5; ++i)
        nextLine();
    EXPECT_NE(nextLine().find("serial 123456"), std::string::npos);
    ASSERT_TRUE(fs::is_symlink(trelvanLink));

    RawTerminalClient client;
    ASSERT_TRUE(client.open(trelvanLink.string()));
    client.write("RBEEPROM=1003\r\n");
    // 19 bytes are the 15 echoed bytes of the command plus the 4 bytes of the answer line, read
    // within 500 ms.
    EXPECT_EQ(client.read(19, 500), "RBEEPROM=1003\r\n40\r\n");
    client.close();

    EXPECT_EQ(stop(SIGTERM), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(trelvanLink)));
}

// Two simulators each started with a --link of its own must not share the second-series line.
TEST_F(TarvoSimProgram, PutsTheSecondSeriesLinkBesideTheBusLinkWhenNoneIsGiven) {
    giveTrelvanLink = false;
    const fs::path bus = dir / "ttySIM0";
    // For the bus link ttySIM0, the test expects the second-series link ttySIM1 in the same
    // directory.
    const fs::path second = dir / "ttySIM1";
    ASSERT_EQ(start({"--link", bus.string(), "--trelvan-serial", "123456"}).rfind("pty ", 0), 0u);
    std::string line;
    // Reads up to 10 lines, looking for the one that starts with "second series ".
    for (int i = 0; i < 10 && line.rfind("second series ", 0) != 0; ++i)
        line = nextLine();
    EXPECT_NE(line.find(" link " + second.string() + " "), std::string::npos) << line;
    ASSERT_TRUE(fs::is_symlink(second));

    RawTerminalClient client;
    ASSERT_TRUE(client.open(second.string()));
    // A byte of the serial number in the instrument's memory: the second-series meter answers there.
    client.write("RBEEPROM=1003\r\n");
    EXPECT_EQ(client.read(19, 500), "RBEEPROM=1003\r\n40\r\n");
    client.close();

    EXPECT_EQ(stop(SIGTERM), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(second)));
}

TEST_F(TarvoSimProgram, ServesNoSecondSeriesInstrumentBesidePlainSlaves) {
    ASSERT_EQ(start({"--link", link.string(), "--slaves", "1"}).rfind("pty ", 0), 0u);
    EXPECT_EQ(nextLine(), "link " + link.string());
    // With an explicit slave list, the program creates no second-series link even though one was
    // passed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(trelvanLink)));
    EXPECT_EQ(stop(SIGTERM), 0);
}

TEST_F(TarvoSimProgram, StopsWhenTheDatabaseCannotBeOpened) {
    // The program exits with status 1 without writing a line, and leaves no link behind.
    EXPECT_EQ(start({"--link", link.string(), "--db", (dir / "missing.sqlite").string()}), "");
    EXPECT_EQ(exitStatus(), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(TarvoSimProgram, ReplacesAStaleLinkButNeverAFile) {
    // A link to a missing device counts as stale and is replaced.
    fs::create_symlink("/dev/pts/nonexistent", link);
    ASSERT_EQ(start({"--link", link.string()}).rfind("pty ", 0), 0u);
    EXPECT_NE(fs::read_symlink(link).string(), "/dev/pts/nonexistent");
    // SIGINT must give the same clean exit as SIGTERM.
    EXPECT_EQ(stop(SIGINT), 0);

    std::ofstream(link) << "keep me";
    // A regular file at the link path makes the program exit with status 1 and leaves the file in
    // place.
    EXPECT_EQ(start({"--link", link.string()}), "");
    EXPECT_EQ(exitStatus(), 1);
    EXPECT_TRUE(fs::is_regular_file(link));
}

} // namespace

} // namespace sim_TarvoSimProgram_itest
