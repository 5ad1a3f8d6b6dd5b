// Console text copied into the stream's buffer in place: the same bytes, in the same order, as the library's write.
#include "terminal_fixture.h"

#include <string>
#include <vector>

namespace {

// A console stream of a file with a small buffer of the given mode, read back whole.
class ConsoleInPlace : public TerminalTest {
protected:
    void Open(int mode)
    {
        file_ = std::tmpfile();
        ASSERT_NE(file_, nullptr);
        std::setvbuf(file_, buffer_, mode, sizeof buffer_);
        SetConsoleStream(file_);
    }
    void TearDown() override
    {
        SetConsoleStream(console_.stream());
        if (file_ != nullptr) std::fclose(file_);
        TerminalTest::TearDown();
    }
    std::string FileText()
    {
        FlushConsole();
        std::rewind(file_);
        std::string text;
        for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_))
            text += static_cast<char>(c);
        return text;
    }

    std::FILE* file_ = nullptr;
    char buffer_[16] = {};
};

// Pieces that fit the room left, fill it exactly, exceed it or exceed the whole buffer.
const std::vector<std::string> kPieces = {
    "ab", "cdefghijklmn", "op", std::string(16, 'q'), "r", std::string(40, 's'), "t", "", "uvwxyz0123456789",
};

TEST_F(ConsoleInPlace, EveryBufferModeGetsTheSameBytes)
{
    for (int mode : {_IOFBF, _IOLBF, _IONBF}) {
        Open(mode);
        std::string expected;
        for (const std::string& piece : kPieces) {
            PrintTextOfLength(piece.c_str(), piece.size());
            PrintText((piece + "\n").c_str());
            expected += piece + piece + "\n";
        }
        EXPECT_EQ(FileText(), expected) << "mode " << mode;
        SetConsoleStream(console_.stream());
        std::fclose(file_);
        file_ = nullptr;
    }
}

// The interaction log may be the console itself ("stdout"): its copies, written by the library, keep their
// place between the console's texts.
TEST_F(ConsoleInPlace, AnotherWriterOfTheStreamKeepsItsPlace)
{
    Open(_IOFBF);
    std::string expected;
    for (const std::string& piece : kPieces) {
        PrintTextOfLength(piece.c_str(), piece.size());
        std::fputs("|", file_);
        expected += piece + "|";
    }
    EXPECT_EQ(FileText(), expected);
}

// The build's check finds the write area where the C library has one, so that the console does not fall back to
// the library's write unnoticed.
TEST(ConsoleWriteArea, IsFoundInTheCLibraryThatHasIt)
{
#if defined(__GLIBC__)
#if defined(QUORVEX_STDIO_WRITE_AREA)
    SUCCEED();
#else
    FAIL() << "the build did not find the C library's write area in FILE";
#endif
#else
    GTEST_SKIP() << "a C library without a known write area: the console uses its write";
#endif
}

}  // namespace
