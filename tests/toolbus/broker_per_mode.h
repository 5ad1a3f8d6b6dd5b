// A test broker for each case of a table that names its mode: over a socket, or through its window as well.
#pragma once

#include <gtest/gtest.h>

#include "toolbus/fake_broker_window.h"
#include "toolbus/test_broker.h"

namespace testbus {

// Case: a table row with a `windowMode` member.
template <class Case>
class BrokerPerMode : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broker.Start());
        if (this->GetParam().windowMode) {
            ASSERT_TRUE(broker.StartWindow());
        }
    }

    PrivateWindowDirectory directory;  // before the broker, which puts its window there
    TestBroker broker;
};

}  // namespace testbus
