// The real `loopline` binary, run the way a player or a tool runs it: its exit codes and the
// first words it says on stderr.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/InputText.h"
#include "support/StoreFiles.h"

namespace loopline {
namespace {

namespace fs = std::filesystem;

// Holds what one run left behind. A default-made one, which RunGame returns when a pipe cannot be
// made, has exit code -1, so a test expecting 0, 1 or 2 fails on it.
struct GameRun {
    int exit_code = -1;  ///< -1 when it did not exit by itself
    // Set when the deadline passes and the child is killed; the exit code then normally stays -1,
    // because death by signal is not an exit.
    bool timed_out = false;
    std::string out;
    std::string err;
};

/// Runs the game with `args` in the source folder, feeding `input` on stdin. A run that takes
/// longer than `timeout` is killed; its address space is capped, so a runaway read fails fast
/// instead of taking the machine's memory.
GameRun RunGame(const std::vector<std::string>& args, const std::string& input = "",
                std::chrono::seconds timeout = std::chrono::seconds(60)) {
    // In each pair index 0 is the read end and index 1 the write end. The child reads in_pipe and
    // writes the other two; the parent does the reverse.
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // The copies on 0, 1 and 2 stay open. Had the child kept in_pipe[1], its own stdin would
        // have a writer left and would not reach end of file.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's shadow memory alone is larger
        // 4 << 30 is 4 GiB, for both the soft and the hard limit. The cast comes first because the
        // shift would overflow a 32-bit int. The limit carries over the exec into the game.
        const rlimit memory{rlim_t(4) << 30, rlim_t(4) << 30};
        setrlimit(RLIMIT_AS, &memory);
#endif
        // The exit codes 126 and 127 differ from the 0, 1 and 2 the tests expect, so a failed
        // setup shows up as such and not as an answer of the game.
        if (chdir(LOOPLINE_SOURCE_DIR) != 0) _exit(126);
        // execv wants pointers to non-const char, hence the casts. The pointers refer to strings
        // in `args`, which the child holds its own copy of until execv replaces the process.
        std::vector<char*> argv{const_cast<char*>(LOOPLINE_BINARY)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        // Some command lines are run without --headless; with no DISPLAY they have no default X
        // display to open a window on.
        unsetenv("DISPLAY");
        execv(LOOPLINE_BINARY, argv.data());
        // Reached when execv fails. _exit skips the exit handlers and the flushing of buffers
        // copied from the test process, which would otherwise print its pending output twice.
        _exit(127);
    }
    // The parent must drop the child's ends: while it held a write end of stdout or stderr, read
    // would not report end of file and the loop below would run to its deadline.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    // The input is small; a game that never reads it still gets its end of file.
    signal(SIGPIPE, SIG_IGN);
    // With SIGPIPE ignored, writing to a game that has already exited gives an error here instead
    // of killing the test program. That error is passed over on purpose. All input goes in before
    // any output is read, so keep it well within a pipe's capacity.
    if (!input.empty() && write(in_pipe[1], input.data(), input.size()) < 0) {
    }
    // Closing the last write end is what gives the game its end of file, also when `input` is
    // empty.
    close(in_pipe[1]);

    GameRun run;
    // One deadline covers the whole run, however often poll wakes. The steady clock does not jump
    // when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // fds and sinks share their index: 0 is stdout, 1 is stderr. Both are drained in one loop,
    // because a game blocked on a full stderr pipe would hang if stdout were read to its end
    // first.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open_pipes = 2;
    while (open_pipes > 0) {
        // The cast cuts off fractions, so less than a millisecond left counts as 0 and ends the
        // run as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        // A zero means the time ran out and a negative value an interrupted or failed call; either
        // way the loop goes back to work out the time left.
        if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP counts as well as POLLIN: a closed pipe with nothing left in it may report
            // the hang-up alone, and skipping that would make the loop spin. poll passes over
            // entries whose fd is negative.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
            if (n > 0) {
                // Only the start matters; a flood of output must not fill the test's memory.
                if (sinks[i]->size() < (1u << 20)) sinks[i]->append(buffer, n);
            } else {
                // End of file, or a read error, retires this pipe. The -1 makes poll ignore the
                // entry and keeps the cleanup below from closing the descriptor twice.
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    // After a normal end both entries are -1 already; this closes what a timeout left open.
    for (const pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    int status = 0;
    // Collects the child in the killed case too, so no zombie stays behind for the rest of the
    // test program.
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    return run;
}

// Binary mode keeps each byte as given, which the control-byte inputs depend on. The temporary
// stream closes at the end of the statement, so the file is complete before a game is started on
// it.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, so the caller's checks on the content are
// what report it.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CommandLineTest : public testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still follows, with dir_
        // empty.
        if (!fs::exists(LOOPLINE_BINARY)) GTEST_SKIP() << "no game binary " << LOOPLINE_BINARY;
        // The folder carries the test's name, so tests of this fixture do not share files.
        dir_ =
            FreshFolder("command-line-" +
                        std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    void TearDown() override {
        // The overload with an error code reports failure through it instead of throwing, so a
        // failed cleanup does not fail the test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string File(const std::string& name, const std::string& text) const {
        WriteFile(dir_ / name, text);
        return (dir_ / name).string();
    }
    // Creates nothing, unlike File: the rows about missing files and the output paths rely on
    // that.
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(CommandLineTest, EachCommandLineEndsWithItsExitCodeAndMessage) {
    // A valid script that also serves as "a file where a folder is expected" in the --data-dir
    // rows.
    const std::string good_script = File("good.txt", "wait 1\ndump " + Path("dump.json") + "\n");
    const std::string bad_line = File("bad-line.txt", "wait 1\nfly away\n");
    const std::string failing = File("failing.txt", "tap Nothing\n");
    const std::string bad_scene = File("bad.json", "{ not json");
    // 2u << 20 is 2,097,152 letters on one line, below the 8 MiB file limit, so the line limit has
    // to refuse it.
    const std::string long_line = File("long-line.txt", "tap " + std::string(2u << 20, 'x') + "\n");
    // The hex escape ends before the y, which is no hex digit, so the word is four bytes: f, l,
    // 0x1b, y. The message must show it as fl\x1by in plain characters.
    const std::string control_bytes = File("control.txt", "fl\x1by\n");
    // 8,192 letters with no newline at the end: the limit must hold for comments and for an
    // unfinished last line too.
    const std::string long_comment =
        File("long-comment.txt", "wait 1\n# " + std::string(8u << 10, 'c'));
    // 6 + 1,200 = 1,206 bytes, over the limit of 1,000 although the command itself is short, so
    // the spaces must be counted.
    const std::string long_spaces =
        File("long-spaces.txt", "wait 1" + std::string(1200, ' ') + "\n");
    // Larger than any real scene, but valid JSON all the same: the size alone refuses it.
    const std::string big_scene = File("big.json", "[" + std::string(9u << 20, ' ') + "]");
    // Nine MiB of empty lines: no single line is too long, which leaves the file's size as the
    // reason to refuse it.
    const std::string big_script = File("big.txt", std::string(9u << 20, '\n'));
    fs::create_directories(dir_ / "folder");
    const std::string folder = Path("folder");

    struct Row {
        std::vector<std::string> args;
        int exit_code;
        std::string stderr_start;  ///< what stderr starts with; empty: stderr must be empty
    };
    // In these rows 2 means the command line or an input file was refused, 1 that a script failed
    // while running, and 0 a finished run. Expected paths go through ShownPath, so they match the
    // form in which messages quote them.
    const Row rows[] = {
        // Arguments.
        {{"--bogus"}, 2, "loopline: unknown argument \"--bogus\"\nloopline: usage: loopline"},
        {{"--seed"}, 2, "loopline: --seed needs a whole number"},
        {{"--seed", "12x"}, 2, "loopline: --seed needs a whole number"},
        {{"--scene"}, 2, "loopline: --scene needs a value"},
        {{"--data-dir", ""}, 2, "loopline: --data-dir needs a value"},
        {{"--headless", "--seconds", "0"}, 2, "loopline: --seconds needs a whole number"},
        {{"--headless", "--seconds", "2.5"}, 2, "loopline: --seconds needs a whole number"},
        {{"--headless", "--autoplay", "0", "--report", folder},
         2,
         "loopline: --autoplay needs a number of minutes above 0"},
        {{"--headless", "--autoplay", "1"}, 2, "loopline: --autoplay needs --report DIR"},
        {{"--headless", "--autoplay", "1", "--report", folder, "--script", good_script},
         2,
         "loopline: --autoplay and --script cannot go together"},
        {{"--dump", Path("d.json")}, 2, "loopline: --dump, --autoplay, --seconds and a script"},
        {{"--headless", "--data-dir", good_script},
         2,
         "loopline: --data-dir \"" + ShownPath(good_script) + "\" is not a folder"},
        {{"--data-dir", good_script}, 2, "loopline: --data-dir \""},
        {{"--seconds", "3"}, 2, "loopline: --dump, --autoplay, --seconds and a script"},
        // Runs.
        {{"--headless", "--seconds", "2"}, 0, ""},
        {{"--headless", "--script", good_script}, 0, ""},
        {{"--headless", "--script", failing},
         1,
         "loopline: " + ShownPath(failing) + ": line 1: tap Nothing: no object of that name"},
        {{"--headless", "--script", bad_line},
         2,
         "loopline: " + ShownPath(bad_line) + ": line 2: unknown command \"fly\""},
        {{"--headless", "--script", Path("missing.txt")},
         2,
         "loopline: " + ShownPath(Path("missing.txt")) + ": cannot be opened"},
        {{"--headless", "--scene", Path("missing.json")},
         2,
         "loopline: " + ShownPath(Path("missing.json")) + ": cannot be opened"},
        {{"--headless", "--scene", bad_scene},
         2,
         "loopline: " + ShownPath(bad_scene) + ": /: not valid JSON"},
        // Inputs that are too large or not files at all.
        {{"--headless", "--scene", "/dev/zero"}, 2, "loopline: /dev/zero: is not a regular file"},
        {{"--headless", "--script", "/dev/zero"}, 2, "loopline: /dev/zero: is not a regular file"},
        {{"--headless", "--scene", folder}, 2, "loopline: " + ShownPath(folder) + ": is a folder"},
        {{"--headless", "--script", folder}, 2, "loopline: " + ShownPath(folder) + ": is a folder"},
        {{"--headless", "--scene", big_scene},
         2,
         "loopline: " + ShownPath(big_scene) + ": is larger than 8 MiB"},
        {{"--headless", "--script", big_script},
         2,
         "loopline: " + ShownPath(big_script) + ": is larger than 8 MiB"},
        {{"--headless", "--script", long_line},
         2,
         "loopline: " + ShownPath(long_line) + ": line 1: longer than 1000 bytes: \"tap xxxxx"},
        {{"--headless", "--script", long_comment},
         2,
         "loopline: " + ShownPath(long_comment) + ": line 2: longer than 1000 bytes"},
        {{"--headless", "--script", long_spaces},
         2,
         "loopline: " + ShownPath(long_spaces) + ": line 1: longer than 1000 bytes"},
        {{"--headless", "--script", control_bytes},
         2,
         "loopline: " + ShownPath(control_bytes) + ": line 1: unknown command \"fl\\x1by\""},
    };
    for (const Row& row : rows) {
        std::string line;
        // The trace names the row by its arguments, each cut to 60 characters so that a long path
        // does not swamp the report.
        for (const std::string& arg : row.args)
            line += " " + (arg.size() > 60 ? arg.substr(0, 60) + "..." : arg);
        SCOPED_TRACE("loopline" + line);
        const GameRun run = RunGame(row.args, "", std::chrono::seconds(30));
        // A timeout ends the whole test, so a game that hangs does so for one row's 30 seconds and
        // not for each of them.
        ASSERT_FALSE(run.timed_out) << run.err.substr(0, 300);
        EXPECT_EQ(run.exit_code, row.exit_code) << run.err.substr(0, 300);
        // An empty prefix needs its own branch, as it would match any text at all in the
        // comparison below.
        if (row.stderr_start.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            // substr stops at the end of a shorter text, so a missing message shows as a mismatch
            // and does not throw.
            EXPECT_EQ(run.err.substr(0, row.stderr_start.size()), row.stderr_start)
                << run.err.substr(0, 300);
            // One message, never the whole offending input.
            EXPECT_LT(run.err.size(), 1200u);
        }
    }
}

TEST_F(CommandLineTest, ARefusedLineIsQuotedShortWithItsControlBytesEscaped) {
    const std::string unknown =
        File("unknown.txt", "wait 1\nfly\x1b[31m" + std::string(500, 'z') + "\x07\n");
    const GameRun run = RunGame({"--headless", "--script", unknown});
    EXPECT_EQ(run.exit_code, 2);
    // With no newline in the text, find gives npos and substr then takes all of it.
    const std::string first_line = run.err.substr(0, run.err.find('\n'));
    EXPECT_EQ(first_line.find('\x1b'), std::string::npos) << first_line;
    // The escape byte must come out as the four visible characters \x1b, not be dropped.
    EXPECT_NE(first_line.find("\\x1b[31m"), std::string::npos) << first_line;
    // The quote holds about 80 characters of the 500-odd of the line.
    const std::size_t quote = first_line.find('"');
    ASSERT_NE(quote, std::string::npos) << first_line;
    // Counts from the opening quote to the end of the line, so the path before it does not matter;
    // 110 leaves some slack over the 80.
    EXPECT_LT(first_line.size() - quote, 110u) << first_line;
    // The first newline is also the last byte, so there is exactly one line. On empty text both
    // sides would wrap to the same value, but the quote check above has already ruled that out.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

/// What every road that quotes outside input must hold to, whatever the input held.
void ExpectEveryLineShortAndPrintable(const std::string& err) {
    std::istringstream lines(err);
    std::string line;
    int count = 0;
    bool usage = false;
    while (std::getline(lines, line)) {
        // A refused argument is followed by the usage, which quotes nothing.
        usage = usage || line.starts_with("loopline: usage:");
        // `usage` stays true once set, so the usage line and those after it are not counted as
        // messages, though they must still pass the checks below.
        count += usage ? 0 : 1;
        // Catches a raw newline slipping through from quoted input too: the rest of the message
        // would start a line without this prefix.
        EXPECT_TRUE(line.starts_with("loopline: ")) << line;
        EXPECT_LT(line.size(), 400u) << line;
        // Printable all through: no control byte, and each byte of a UTF-8 character belongs
        // to it (the input's invalid bytes come out as \xNN).
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Plain char may be signed, and byte 0xff would then be -1 and pass the test for being
            // below 0x80.
            const auto byte = static_cast<unsigned char>(line[i]);
            EXPECT_FALSE(byte < 0x20 || byte == 0x7f) << "byte " << int(byte) << " in " << line;
            EXPECT_LT(byte, 0x80) << "byte " << int(byte) << " at " << i << " in " << line;
        }
    }
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 2) << err;
}

// Crosses nine ways for outside text to reach a message with three awkward inputs, 27 runs in all.
TEST_F(CommandLineTest, EveryRoadQuotesItsInputShortWithControlBytesAndInvalidUtf8Escaped) {
    // In the UTF-8 input 0xff can occur nowhere in valid text, and 0xc3 needs a continuation byte
    // that '(' is not. Both must be escaped while the '(' stays.
    struct Input {
        const char* what;
        std::string text;
        std::string shown;  ///< what the message must hold of it
    };
    // File names are at most 255 bytes, so the long input stays below that.
    const Input inputs[] = {
        {"long", std::string(200, 'x'), std::string(70, 'x')},
        {"control bytes", "a\x1b[31mb\x07", "a\\x1b[31mb\\x07"},
        {"invalid UTF-8", "a\xff\xc3(b", "a\\xff\\xc3(b"},
    };
    // Calling `args` also writes the files the run needs into the given folder, so it must be
    // called before the game starts and once per folder.
    struct Road {
        const char* what;
        int exit_code;
        /// The command line for the input, given the test's folder and the input.
        std::function<std::vector<std::string>(const fs::path&, const std::string&)> args;
    };
    const auto script = [](const fs::path& dir, const std::string& text) {
        WriteFile(dir / "script.txt", text);
        return std::vector<std::string>{"--headless", "--script", (dir / "script.txt").string()};
    };
    // Makes a preferences database holding an empty table and compiles `sql` against it. The
    // caller owns both returned handles.
    const auto seeded = [](const fs::path& dir, const std::string& sql) {
        fs::create_directories(dir / "data");
        sqlite3* db = nullptr;
        sqlite3_open((dir / "data/prefs.sqlite3").c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
                     "('int','float')), value NOT NULL)",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        // Without the CHECK the kind could not be outside input; a tool may make such a table.
        sqlite3_exec(db, "PRAGMA ignore_check_constraints=1", nullptr, nullptr, nullptr);
        // The table must exist by now, or the insert would not compile.
        sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
        return std::make_pair(db, insert);
    };
    const auto seed_row = [seeded](const fs::path& dir, const std::string& sql,
                                   const std::string& text) {
        auto [db, insert] = seeded(dir, sql);
        // The length is passed instead of relying on a terminating zero. SQLITE_STATIC means
        // SQLite keeps the pointer without a copy, so `text` must live until the statement is
        // finalized, as it does here.
        sqlite3_bind_text(insert, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        // Checked because a row that was not stored would leave the game nothing to complain
        // about, and the later failure would point at the wrong place.
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
        // The statement goes first: sqlite3_close refuses with a busy error while one is still
        // open.
        sqlite3_finalize(insert);
        sqlite3_close(db);
        return std::vector<std::string>{"--headless", "--data-dir", (dir / "data").string()};
    };
    // The stored rows expect exit code 0: the game reports bad stored data on stderr and still
    // finishes its run.
    const Road roads[] = {
        {"a script line that is refused", 2,
         [script](const fs::path& dir, const std::string& text) {
             // No space after "fly", so the input becomes part of the unknown command word itself.
             return script(dir, "fly" + text + "\n");
         }},
        {"an object name in a run-time failure", 1,
         [script](const fs::path& dir, const std::string& text) {
             // The line is well formed, so it gets past parsing and fails when the tap finds no
             // such object, hence exit code 1 and not 2.
             return script(dir, "tap " + text + "\n");
         }},
        {"a dump file that cannot be written", 1,
         [script](const fs::path& dir, const std::string& text) {
             // Nothing creates no-folder, so opening the dump file fails whatever the input is.
             return script(dir, "dump " + (dir / "no-folder" / text).string() + "\n");
         }},
        {"a script path", 2,
         [](const fs::path& dir, const std::string& text) {
             return std::vector<std::string>{"--headless", "--script", (dir / text).string()};
         }},
        {"a scene path", 2,
         [](const fs::path& dir, const std::string& text) {
             return std::vector<std::string>{"--headless", "--scene", (dir / text).string()};
         }},
        {"a data folder that is a file", 2,
         [](const fs::path& dir, const std::string& text) {
             WriteFile(dir / text, "");
             return std::vector<std::string>{"--headless", "--data-dir", (dir / text).string()};
         }},
        {"a stored key", 0,
         [seed_row](const fs::path& dir, const std::string& text) {
             // The key is the outside text here; the value 'seven' is no int, which gives the game
             // a reason to name the key.
             return seed_row(dir, "INSERT INTO prefs VALUES(?1, 'int', 'seven')", text);
         }},
        {"a stored value", 0,
         [seed_row](const fs::path& dir, const std::string& text) {
             return seed_row(dir, "INSERT INTO prefs VALUES('Money', 'float', ?1)", text);
         }},
        {"a stored kind", 0,
         [seed_row](const fs::path& dir, const std::string& text) {
             // The value 1 is fine, so the unknown kind alone is at fault.
             return seed_row(dir, "INSERT INTO prefs VALUES('Money', ?1, 1)", text);
         }},
    };
    // Numbers a folder for each run, so no script or database from an earlier pair is picked up.
    int index = 0;
    for (const Road& road : roads) {
        for (const Input& input : inputs) {
            SCOPED_TRACE(std::string(road.what) + ", " + input.what);
            const fs::path dir = dir_ / std::to_string(index++);
            fs::create_directories(dir);
            const GameRun run = RunGame(road.args(dir, input.text), "", std::chrono::seconds(30));
            ASSERT_FALSE(run.timed_out);
            EXPECT_EQ(run.exit_code, road.exit_code) << run.err;
            ExpectEveryLineShortAndPrintable(run.err);
            // The checks before this would also pass if the input were left out of the message;
            // this one demands its readable form.
            EXPECT_NE(run.err.find(input.shown), std::string::npos) << run.err;
        }
    }
}

TEST_F(CommandLineTest, TheDriveDemoPrintsEachSecond) {
    const GameRun run = RunGame({"--headless", "--seconds", "6"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::vector<double> distances;
    while (std::getline(lines, line)) {
        if (!line.starts_with("t=")) continue;
        const auto at = line.find("distance=");
        ASSERT_NE(at, std::string::npos) << line;
        // 9 is the length of "distance="; stod reads the number and stops at whatever follows it.
        distances.push_back(std::stod(line.substr(at + 9)));
    }
    ASSERT_EQ(distances.size(), 6u) << run.out;
    // Held for three seconds, it gathers speed; let go, it brakes and then stands.
    EXPECT_GT(distances[1] - distances[0], 1.0) << run.out;
    // The gaps between lines are distances per second, so a second gap larger than the first means
    // the speed is rising.
    EXPECT_GT(distances[2] - distances[1], distances[1] - distances[0]) << run.out;
    EXPECT_GT(distances[3], distances[2]) << run.out;
    // Exact equality is meant: a train that still crept would print a larger distance.
    EXPECT_EQ(distances[5], distances[4]) << run.out;
}

// Here "-" as the script's name stands for stdin, and --dump comes from the command line, not from
// a command in the script.
TEST_F(CommandLineTest, AScriptOnStdinRunsAndItsDumpIsWritten) {
    const std::string dump = Path("stdin-dump.json");
    const GameRun run =
        RunGame({"--headless", "--script", "-", "--dump", dump}, "click AgreementOn\nwait 2\n");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The last argument turns exceptions off, so a missing or broken dump gives a discarded value,
    // which must be ruled out before it is indexed.
    const auto state = nlohmann::json::parse(ReadFile(dump), nullptr, false);
    ASSERT_FALSE(state.is_discarded());
    EXPECT_EQ(state["prefs"]["ConsentAccept"], 1);
    EXPECT_FALSE(state["ui"]["consent"]);
}

TEST_F(CommandLineTest, AShortAutoplayWritesItsReportAndTheReportReadsBack) {
    const std::string report = Path("report");
    const GameRun run =
        RunGame({"--headless", "--autoplay", "3", "--report", report, "--seed", "1"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::istringstream csv(ReadFile(report + "/report.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(csv, line));
    EXPECT_EQ(line, "time,money,speed,capacity,wagons,purchase");
    // Starts below zero so that a first row at time 0 passes; equal times in a row are allowed.
    double last_time = -1.0;
    int rows = 0;
    int capacity = 1;
    std::vector<std::string> purchases;
    while (std::getline(csv, line)) {
        std::vector<std::string> cells;
        std::stringstream cell_stream(line);
        std::string cell;
        while (std::getline(cell_stream, cell, ','))
            cells.push_back(cell);
        // getline yields no cell after a final comma, so a row without a purchase would have five
        // cells; this adds the empty sixth.
        if (line.back() == ',') cells.push_back("");
        ASSERT_EQ(cells.size(), 6u) << line;
        const double time = std::stod(cells[0]);
        EXPECT_GE(time, last_time) << line;
        last_time = time;
        const int level = std::stoi(cells[3]);
        EXPECT_GE(level, capacity) << line;  // levels only rise
        capacity = level;
        if (!cells[5].empty()) purchases.push_back(cells[5]);
        ++rows;
    }
    // Three minutes are 180 seconds, and the last row must reach them.
    EXPECT_GE(last_time, 180.0);
    EXPECT_GE(rows, 6);
    // The tutorial's top-up buys the first capacity level within the first three minutes.
    EXPECT_GE(capacity, 2);
    // Must stop the test here, as front() on an empty vector is undefined.
    ASSERT_FALSE(purchases.empty());
    EXPECT_EQ(purchases.front(), "Capacity 2");
    const std::string svg = ReadFile(report + "/report.svg");
    EXPECT_TRUE(svg.starts_with("<svg")) << svg.substr(0, 100);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // One polyline for money and one per ladder, and a tick per purchase.
    std::size_t polylines = 0;
    // Each search starts one character past the last match, so it finds the next one and the loop
    // ends at npos.
    for (std::size_t at = svg.find("<polyline"); at != std::string::npos;
         at = svg.find("<polyline", at + 1))
        ++polylines;
    // One for money plus three ladders.
    EXPECT_EQ(polylines, 4u);
    std::size_t ticks = 0;
    for (std::size_t at = svg.find("<title>"); at != std::string::npos;
         at = svg.find("<title>", at + 1))
        ++ticks;
    // Ties the two files together: the drawing must show as many purchases as the table lists.
    EXPECT_EQ(ticks, purchases.size());
}

}  // namespace
}  // namespace loopline
