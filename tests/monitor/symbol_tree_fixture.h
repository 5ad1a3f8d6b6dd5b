// Test fixture for the symbol-table listings: a small tree of every structural kind, built by hand.
#pragma once

#include "runtime/kernel/symbols.h"
#include "runtime/terminal_fixture.h"
#include "runtime/values/sort_descriptors.h"

namespace symbol_tree {

// Links the node as the last child of its parent.
inline void Attach(xSymbolNode* parent, xSymbolNode* node)
{
    // The node becomes the tail, so its own nextSibling is cleared; link walks the addresses of
    // the link fields, so with no children yet it writes parent->firstChild itself, and otherwise
    // it writes the last child's nextSibling.
    node->parent = parent;
    node->nextSibling = nullptr;
    xSymbolNode** link = &parent->firstChild;
    while (*link != nullptr)
        link = &(*link)->nextSibling;
    *link = node;
}

// Builds a header with every link null, so a node stays outside the tree until Attach links it.
inline xSymbolNode Head(xSymbolKind kind, const char* name)
{
    return xSymbolNode{kind, nullptr, nullptr, nullptr, name};
}

// System S with sort Rec (a struct) and block B; B holds process type PT, process P (an instance of PT)
// with its signal route R in both directions, and channel C in both directions with no signals.
struct Tree {
    xSortDescriptor integer{xPredefInteger, 0, 4, nullptr, "Integer", nullptr, nullptr};
    xStructDescriptor recSort{{xStruct, 0, 8, nullptr, "Rec", nullptr, nullptr}, nullptr, 0};

    xSystemNode system{Head(xSystemEC, "S"), nullptr, nullptr, -1, -1, -1};
    xSortNode rec{Head(xSortEC, "Rec"), nullptr, 8, 1, nullptr, nullptr, 0, 0, &recSort.head};
    xVariableNode field{Head(xVariableEC, "a"), nullptr, &integer, 0, 0, 0};
    xVariableNode bits{Head(xVariableEC, "flags"), nullptr, &integer, 0xFFFF, 0, 0};
    xBlockNode block{Head(xBlockEC, "B"), nullptr, nullptr, nullptr, 1, -1, -1, -1, 0};
    // These members are left zeroed here and filled in by the constructor, so each field it does
    // not set stays zero or null.
    xProcessNode type{};
    xProcessNode process{};
    xStateNode idle{};
    xStateNode implicit{};
    xSignalDefNode startup{};
    xSignalDefNode timer{};
    xSignalDefNode ping{};
    xSignalDefNode pong{};
    // This list is null-terminated, like every list below: P accepts ping and the timer t, but not
    // pong.
    xSignalDefNode* inputs[3] = {&ping, &timer, nullptr};
    xChannelNode route{};
    xChannelNode routeBack{};
    xChannelNode channel{};
    xChannelNode channelBack{};
    // R's first direction carries ping and pong and connects to C, while its reverse carries ping
    // and connects back to P; channelConnections is empty, so C's first direction connects
    // nowhere, while its reverse connects to R's reverse.
    xSymbolNode* processConnections[2] = {&route.head, nullptr};
    xSymbolNode* routeConnections[2] = {&channel.head, nullptr};
    xSymbolNode* routeBackConnections[2] = {&process.head, nullptr};
    xSymbolNode* channelConnections[2] = {nullptr, nullptr};
    xSymbolNode* channelBackConnections[2] = {&routeBack.head, nullptr};
    xSignalDefNode* toChannel[2] = {&ping, nullptr};
    xSignalDefNode* toProcess[3] = {&ping, &pong, nullptr};
    xSignalDefNode* none[1] = {nullptr};

    // The arrays and nodes point at other members of the same Tree, so a copy would still point
    // into the original; use each Tree where it is made.
    Tree()
    {
        type.head = Head(xProcessTypeEC, "PT");
        process.head = Head(xProcessEC, "P");
        process.superType = &type;
        process.validInputs = inputs;
        process.connections = processConnections;
        idle.head = Head(xStateEC, "idle");
        idle.stateNumber = 1;
        implicit.head = Head(xStateEC, "implicit");
        // The implicit state takes xImplicitStateNumber instead of a small number like idle's 1.
        implicit.stateNumber = xImplicitStateNumber;
        startup.head = Head(xStartupSignalEC, "P");
        timer.head = Head(xTimerEC, "t");
        ping.head = Head(xSignalEC, "ping");
        pong.head = Head(xSignalEC, "pong");
        MakePair(route, routeBack, xSignalrouteEC, "R", toProcess, routeConnections, toChannel, routeBackConnections);
        MakePair(channel, channelBack, xChannelEC, "C", none, channelConnections, none, channelBackConnections);

        // Children keep the order of these calls: S lists Rec, B, both halves of C and ping in
        // that order; pong is attached nowhere and is reached only through R's signal list.
        Attach(&system.head, &rec.head);
        Attach(&rec.head, &field.head);
        Attach(&rec.head, &bits.head);
        Attach(&system.head, &block.head);
        Attach(&block.head, &type.head);
        Attach(&block.head, &process.head);
        Attach(&process.head, &startup.head);
        Attach(&process.head, &idle.head);
        Attach(&process.head, &implicit.head);
        Attach(&implicit.head, &timer.head);  // listed although its parent is not
        Attach(&block.head, &route.head);
        Attach(&block.head, &routeBack.head);
        Attach(&system.head, &channel.head);
        Attach(&system.head, &channelBack.head);
        Attach(&system.head, &ping.head);
    }

    // MakePair assigns whole nodes, header included, so it must run before Attach; run afterwards,
    // it would wipe the parent and sibling links. Each half points at the other, and only second's
    // address is needed when first is built.
    static void MakePair(xChannelNode& first, xChannelNode& second, xSymbolKind kind, const char* name,
                         xSignalDefNode** firstSignals, xSymbolNode** firstConnections, xSignalDefNode** secondSignals,
                         xSymbolNode** secondConnections)
    {
        first = xChannelNode{Head(kind, name), firstSignals, firstConnections, &second};
        second = xChannelNode{Head(kind, name), secondSignals, secondConnections, &first};
    }
};

}  // namespace symbol_tree
