// Ownership of a C file that one piece of work opens and reads: closed once, when its owner goes.
#pragma once

#include <cstdio>
#include <memory>

struct xFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using xFile = std::unique_ptr<std::FILE, xFileCloser>;
