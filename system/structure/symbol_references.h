// Diagram references of the system: each process's reference function and the references nodes carry.
#pragma once

#include <cstdint>

#include "runtime/kernel/symbols.h"

// The three kinds of process of the system; producers and consumers are numbered k = 1..10, Io is k = 1.
enum class xProcessFamily {
    Producer,
    Io,
    Consumer,
};

// The reference text of symbol n of process k and, in *symbolType, its xSymbolType; for a number that names
// no symbol of the process, the empty text and xNoSymbol. The texts are constants.
const char* SymbolReferenceOf(xProcessFamily family, int k, std::uint32_t n, int* symbolType);
// The whole process diagram (carried by the process node and its start-up signal node).
const char* DiagramReferenceOf(xProcessFamily family, int k);
// The text symbol declaring the process's timer; the empty text for Io, which has none.
const char* TimerReferenceOf(xProcessFamily family, int k);
// Line `line` (2..7) of the system diagram's text symbol declaring the signals.
const char* SignalDeclarationReference(int line);

// The reference functions of the process nodes.
const char* GetSymbolRefOfProducer(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfProducer2(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfProducer3(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfProducer4(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfProducer5(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfProducer6(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfProducer7(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfProducer8(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfProducer9(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfProducer10(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfIo(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfConsumer(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfConsumer2(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfConsumer3(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfConsumer4(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfConsumer5(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfConsumer6(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfConsumer7(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfConsumer8(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfConsumer9(std::uint32_t n, int* symbolType);
const char* GetSymbolRefOfConsumer10(std::uint32_t n, int* symbolType);

// Indexed by k - 1.
extern const xReferenceFunction xProducerReferenceFunctions[10];
extern const xReferenceFunction xConsumerReferenceFunctions[10];
