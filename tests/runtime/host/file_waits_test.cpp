// Files opened so that a termination signal is taken while they wait: they read and write as std::fopen's do, a
// named pipe opens at once for reading and waits for its reader for writing, and what is no pipe is never waited for.
#include "runtime/host/file_waits.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "support/case_name.h"
#include "support/case_print.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

namespace {

using case_print::PrintTo;

void WriteText(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

std::string ReadAll(std::FILE* file)
{
    std::string text;
    for (int c = std::getc(file); c != EOF; c = std::getc(file))
        text.push_back(static_cast<char>(c));
    return text;
}

struct RegularCase {
    const char* title;
    const char* before;  // the file's text before the open; null: there is no file
    const char* mode;
    const char* written;  // written through the stream, for "w" and "a"
    const char* after;    // the file's text afterwards, or what was read for "r"
};

const RegularCase kRegularFiles[] = {
    {"read whole", "Now\nGo\n", "r", "", "Now\nGo\n"},
    {"write truncates", "old text\n", "w", "new\n", "new\n"},
    {"write creates", nullptr, "w", "new\n", "new\n"},
    {"append keeps the text before", "old\n", "a", "more\n", "old\nmore\n"},
    {"append creates", nullptr, "a", "more\n", "more\n"},
};

class OpenFileTakingTerminationRegular : public ::testing::TestWithParam<RegularCase> {};

TEST_P(OpenFileTakingTerminationRegular, ActsAsFopen)
{
    const RegularCase& c = GetParam();
    const ScratchFolder scratch("quorvex-file-waits");
    const std::string path = scratch.PathOf("file");
    if (c.before != nullptr) WriteText(path, c.before);
    std::FILE* file = OpenFileTakingTermination(path.c_str(), c.mode);
    ASSERT_NE(file, nullptr);
    // A regular file keeps its descriptor, so that the logs can tell whether they write it.
    EXPECT_GE(fileno(file), 0);
    if (std::strcmp(c.mode, "r") == 0) {
        EXPECT_EQ(ReadAll(file), c.after);
        std::fclose(file);
        return;
    }
    std::fputs(c.written, file);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(FileText(path), c.after);
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenFileTakingTerminationRegular, ::testing::ValuesIn(kRegularFiles), ByTitle());

TEST(OpenFileTakingTermination, MissingFileIsNotOpenedForReading)
{
    const ScratchFolder scratch("quorvex-file-waits");
    EXPECT_EQ(OpenFileTakingTermination(scratch.PathOf("none").c_str(), "r"), nullptr);
}

// The pipe opens at once, with no writer yet; the reads then wait for its text and for its writer's leaving.
TEST(OpenFileTakingTermination, NamedPipeReadsWhatItsWriterWrote)
{
    const ScratchFolder scratch("quorvex-file-waits");
    const std::string path = scratch.PathOf("pipe");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::FILE* file = OpenFileTakingTermination(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "Now\n", 4), 4);
    ::close(writer);
    EXPECT_EQ(ReadAll(file), "Now\n");
    EXPECT_EQ(std::fclose(file), 0);
}

TEST(OpenFileTakingTermination, NamedPipeWithAReaderIsWrittenInPlace)
{
    const ScratchFolder scratch("quorvex-file-waits");
    const std::string path = scratch.PathOf("pipe");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::FILE* file = OpenFileTakingTermination(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("endmsc;\n", file);
    EXPECT_EQ(std::fclose(file), 0);
    char text[16] = {};
    EXPECT_EQ(::read(reader, text, sizeof text), 8);
    EXPECT_STREQ(text, "endmsc;\n");
    ::close(reader);
}

// A text larger than the pipe's buffer reaches a reader that takes it a piece at a time, every byte in order: the
// writes wait for room and go on where they stopped.
TEST(OpenWriterTakingTermination, NamedPipeTakesTheWholeTextThroughItsBuffer)
{
    const ScratchFolder scratch("quorvex-file-waits");
    const std::string path = scratch.PathOf("pipe");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    constexpr int kBuffer = 4096;
    ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, kBuffer), kBuffer);
    std::string text;
    for (int line = 0; text.size() < 5 * kBuffer; ++line)
        text += "Define-At-Delay " + std::to_string(line) + " 5\n";
    // Opened before the reads begin: a pipe without a writer reads as ended.
    std::FILE* file = OpenWriterTakingTermination(path.c_str());
    ASSERT_NE(file, nullptr);
    std::thread writer([&] {
        std::fputs(text.c_str(), file);
        EXPECT_EQ(std::fclose(file), 0);
    });
    std::string taken;
    char piece[100];
    for (;;) {
        pollfd input{reader, POLLIN, 0};
        ::poll(&input, 1, 30000);
        const ssize_t count = ::read(reader, piece, sizeof piece);
        if (count > 0) taken.append(piece, static_cast<std::size_t>(count));
        if (count == 0 || (count < 0 && errno != EAGAIN)) break;
    }
    writer.join();
    ::close(reader);
    EXPECT_EQ(taken, text);
}

// A socket's name refuses an open as a pipe without reader does, but no reader ever comes: it fails at once.
TEST(OpenFileTakingTermination, SocketIsRefusedAtOnce)
{
    const ScratchFolder scratch("quorvex-file-waits");
    const std::string path = scratch.PathOf("socket");
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (const char* mode : {"r", "w", "a"})
        EXPECT_EQ(OpenFileTakingTermination(path.c_str(), mode), nullptr) << mode;
    ::close(fd);
}

}  // namespace
