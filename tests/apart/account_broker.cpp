// quorvex-account-broker: a broker of the account, for the check that the tests keep apart from it. The test broker,
// listening on loopback and with its window up in the caller's window folder, until its standard input ends; then it
// says how many clients asked to join it.
#include <unistd.h>

#include <cstdio>

#include "toolbus/test_broker.h"

namespace {

constexpr int kConnectRequest = 1111;

}  // namespace

int main()
{
    testbus::TestBroker broker;
    if (!broker.Start() || !broker.StartWindow()) {
        std::printf("no broker\n");
        return 1;
    }
    std::printf("%d %u\n", static_cast<int>(getpid()), static_cast<unsigned>(broker.Port()));
    std::fflush(stdout);
    char ignored[64];
    while (read(0, ignored, sizeof ignored) > 0) {}
    std::printf("joined %zu\n", broker.Count(kConnectRequest));
    broker.Stop();
    return 0;
}
