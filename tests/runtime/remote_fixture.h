// Remote variables and procedures on the kernel's fixture system: exporters in two instances of one block type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel_fixture_system.h"
#include "runtime/kernel/remote_variables.h"
#include "runtime/kernel/zero_value_area.h"

namespace kernel_test {

// A Counter instance with its exported variable.
struct xCounterData {
    xProcessInstance head;
    std::int64_t count;
};

constexpr std::int32_t kCountOffset = static_cast<std::int32_t>(offsetof(xCounterData, count));
constexpr std::int32_t kReaderWordOffset = static_cast<std::int32_t>(offsetof(xWorkerData, svcTickWord));

// Beside the signal system's processes (Ping, Pong, Svc ... directly in the system):
//   block type Pair, with the remote variable "paired" and the remote procedure "reset";
//   block type Triple, which inherits Pair;
//   block Left (a Pair, named values size = 7, limit = 3): CounterL, UserL, and substructure Inner with Deep;
//   block Right (a Pair): CounterR, UserR;   block Far (a Triple): FarP;   process type PT.
// In the system: "shared" (exported by CounterL's count and by Svc's Reader), "wide" (32 bytes, no exporter)
// and the remote procedure "ask" (exported by CounterL).
struct RemoteSystem {
    // A process node placed below parent, with its own instance lists; it takes no signal.
    struct Process {
        xProcessInstance* active = nullptr;
        xProcessInstance* free = nullptr;
        xStateNode* states[1] = {&xStartStateNode};
        xSignalDefNode* inputs[1] = {nullptr};
        xProcessNode node;

        Process(const char* name, xSymbolNode* parent, std::size_t size = sizeof(xProcessInstance),
                xSymbolKind kind = xProcessEC)
            : node(SignalSystem::MakeProcess(name, states, inputs, nullptr, 0, &active, &free,
                                             static_cast<std::int32_t>(size), 100, -1))
        {
            node.head.kind = kind;
            node.head.parent = parent;
        }
        Process(const Process&) = delete;
        Process& operator=(const Process&) = delete;
        xProcessInstance* NewInstance() { return SignalSystem::InState(&node, 1); }
    };

    xBlockNode pair = MakeBlock(xBlockTypeEC, "Pair", nullptr, nullptr);
    xBlockNode triple = MakeBlock(xBlockTypeEC, "Triple", &pair, nullptr);
    xNamedValue leftValues[3] = {{"size", 7}, {"limit", 3}, {nullptr, 0}};
    xBlockNode left = MakeBlock(xBlockEC, "Left", &pair, leftValues);
    xBlockNode right = MakeBlock(xBlockEC, "Right", &pair, nullptr);
    xBlockNode far = MakeBlock(xBlockEC, "Far", &triple, nullptr);
    xSymbolNode inner{xSubstructureEC, nullptr, nullptr, &left.head, "Inner"};
    Process processType{"PT", &SymbolTableRoot.head, sizeof(xProcessInstance), xProcessTypeEC};

    Process counterL{"CounterL", &left.head, sizeof(xCounterData)};
    Process userL{"UserL", &left.head};
    Process deep{"Deep", &inner};
    Process counterR{"CounterR", &right.head, sizeof(xCounterData)};
    Process userR{"UserR", &right.head};
    Process farP{"FarP", &far.head};

    xRemoteVariableNode shared{{xRemoteVariableEC, nullptr, nullptr, &SymbolTableRoot.head, "shared"}, 8, nullptr};
    xRemoteVariableNode paired{{xRemoteVariableEC, nullptr, nullptr, &pair.head, "paired"}, 8, nullptr};
    xRemoteVariableNode wide{{xRemoteVariableEC, nullptr, nullptr, &SymbolTableRoot.head, "wide"}, 32, nullptr};
    xRemoteProcedureNode ask{{xRemoteProcedureEC, nullptr, nullptr, &SymbolTableRoot.head, "ask"}, nullptr};
    xRemoteProcedureNode reset{{xRemoteProcedureEC, nullptr, nullptr, &pair.head, "reset"}, nullptr};

    xRemoteExporter sharedByCounter{nullptr, &counterL.node, nullptr, kCountOffset};
    xRemoteExporter sharedByReader;
    xRemoteExporter pairedL{nullptr, &counterL.node, nullptr, kCountOffset};
    xRemoteExporter pairedR{nullptr, &counterR.node, nullptr, kCountOffset};
    xRemoteExporter askByCounter{nullptr, &counterL.node, nullptr, 0};
    xRemoteExporter resetL{nullptr, &counterL.node, nullptr, 0};
    xRemoteExporter resetR{nullptr, &counterR.node, nullptr, 0};

    // The revealers of "shared" and of "paired", as the generated code of a view gives them.
    xRevealerEntry sharedRevealers[3];
    xRevealerEntry pairedRevealers[3] = {{&counterL.node, nullptr, kCountOffset},
                                         {&counterR.node, nullptr, kCountOffset},
                                         {nullptr, nullptr, 0}};

    explicit RemoteSystem(SignalSystem& sys)
        : sharedByReader{nullptr, &sys.svc, &sys.reader, kReaderWordOffset},
          sharedRevealers{{&counterL.node, nullptr, kCountOffset},
                          {&sys.svc, &sys.reader, kReaderWordOffset},
                          {nullptr, nullptr, 0}}
    {
        for (xSymbolNode* node :
             {&pair.head, &triple.head, &left.head, &right.head, &far.head, &inner, &processType.node.head,
              &counterL.node.head, &userL.node.head, &deep.node.head, &counterR.node.head, &userR.node.head,
              &farP.node.head, &shared.head, &paired.head, &wide.head, &ask.head, &reset.head})
            InsertSymbolNode(node);
        // Generated code pushes exporters at the head: the last added is the first looked at.
        AddRemoteVariableExporter(&sharedByReader, &shared);
        AddRemoteVariableExporter(&sharedByCounter, &shared);
        AddRemoteVariableExporter(&pairedR, &paired);
        AddRemoteVariableExporter(&pairedL, &paired);
        AddRemoteProcedureExporter(&askByCounter, &ask);
        AddRemoteProcedureExporter(&resetR, &reset);
        AddRemoteProcedureExporter(&resetL, &reset);
    }
    RemoteSystem(const RemoteSystem&) = delete;
    RemoteSystem& operator=(const RemoteSystem&) = delete;

    static xBlockNode MakeBlock(xSymbolKind kind, const char* name, xBlockNode* type, const xNamedValue* values)
    {
        xBlockNode node{};
        node.head = {kind, nullptr, nullptr, &SymbolTableRoot.head, name};
        node.blockType = type;
        node.namedValues = values;
        node.blockInstances = 1;
        node.traceLevel = node.grTraceLevel = node.mscLevel = -1;
        return node;
    }

    static xCounterData* Counter(xProcessInstance* instance) { return reinterpret_cast<xCounterData*>(instance); }
};

// The signal system and the remote nodes on a started kernel; the zero areas are freed after each test.
class RemoteKernelTest : public SignalKernelTest {
protected:
    void SetUp() override
    {
        SignalKernelTest::SetUp();
        remote = new RemoteSystem(*sys);
    }
    void TearDown() override
    {
        delete remote;
        ResetZeroAreas();
        SignalKernelTest::TearDown();
    }

    // The console text printed since the last call.
    std::string NewConsoleText()
    {
        const std::string all = Console();
        std::string fresh = all.substr(seen_);
        seen_ = all.size();
        return fresh;
    }

    RemoteSystem* remote = nullptr;

private:
    std::size_t seen_ = 0;
};

}  // namespace kernel_test
