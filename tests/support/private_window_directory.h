// A window folder of the caller's own: the window transport's entries go below a fresh temporary directory for the
// object's life, so no window of another run or of a real broker is ever seen.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

// Points XDG_RUNTIME_DIR, where the window transport keeps its folder, at a fresh temporary directory, and back at
// what it was at the end; simulators started meanwhile inherit it.
class PrivateWindowDirectory {
public:
    PrivateWindowDirectory()
    {
        if (const char* saved = ::getenv("XDG_RUNTIME_DIR")) saved_ = saved;
        char pattern[] = "/tmp/quorvex-windows-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) base_ = pattern;
        ::setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    }
    ~PrivateWindowDirectory()
    {
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        if (!base_.empty()) std::filesystem::remove_all(base_, ignored);
    }
    PrivateWindowDirectory(const PrivateWindowDirectory&) = delete;
    PrivateWindowDirectory& operator=(const PrivateWindowDirectory&) = delete;

private:
    std::string base_;
    std::optional<std::string> saved_;
};
