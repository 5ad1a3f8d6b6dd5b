// Reference tables of the system's diagrams, built while compiling, and the lookups over them.
#include "system/structure/symbol_references.h"

#include <array>
#include <cstddef>

#include "runtime/kernel/symbol_types.h"
#include "system/structure/reference_text.h"

namespace {

// One symbol number of a process: its kind, which graphical symbol of the diagram it lies in (an index into
// the process's symbol identifiers) and its line in that symbol. Every column is 1.
struct xSymbolRow {
    // The kind handed back through LookUp's symbolType for this symbol number.
    xSymbolType type;
    // An index into xSymbolIds::id that has to name a filled slot: 0..8 for producers and
    // consumers, 0..9 for Io.
    int symbol;
    int line;
};

// The lines of one task symbol share its identifier; a timer set inside a task is a SET line.
constexpr xSymbolRow kProducerRows[] = {
    {xStartSymbol, 0, 1},      {xInputSymbol, 1, 1},      {xInputSymbol, 2, 1},      {xAssignmentSymbol, 3, 1},
    {xAssignmentSymbol, 3, 2}, {xAssignmentSymbol, 3, 3}, {xAssignmentSymbol, 3, 4}, {xSetSymbol, 3, 5},
    {xNextstateSymbol, 4, 1},  {xOutputSymbol, 5, 1},     {xNextstateSymbol, 6, 1},  {xAssignmentSymbol, 7, 1},
    {xAssignmentSymbol, 7, 2}, {xSetSymbol, 7, 3},        {xNextstateSymbol, 8, 1},
};

// Row n is symbol number n, as in kProducerRows. The two tables differ only from row 11 on: here
// the last task holds a single SET line instead of two assignments and a SET. So consumers have 13
// symbol numbers against the producers' 15.
constexpr xSymbolRow kConsumerRows[] = {
    {xStartSymbol, 0, 1},      {xInputSymbol, 1, 1},      {xInputSymbol, 2, 1},      {xAssignmentSymbol, 3, 1},
    {xAssignmentSymbol, 3, 2}, {xAssignmentSymbol, 3, 3}, {xAssignmentSymbol, 3, 4}, {xSetSymbol, 3, 5},
    {xNextstateSymbol, 4, 1},  {xOutputSymbol, 5, 1},     {xNextstateSymbol, 6, 1},  {xSetSymbol, 7, 1},
    {xNextstateSymbol, 8, 1},
};

// Each of Io's ten graphical symbols holds one line, so row n lies in symbol n. There is no SET
// row, since Io has no timer symbol.
constexpr xSymbolRow kIoRows[] = {
    {xStartSymbol, 0, 1},  {xInputSymbol, 1, 1},     {xInputSymbol, 2, 1},     {xNextstateSymbol, 3, 1},
    {xOutputSymbol, 4, 1}, {xOutputSymbol, 5, 1},    {xNextstateSymbol, 6, 1}, {xOutputSymbol, 7, 1},
    {xOutputSymbol, 8, 1}, {xNextstateSymbol, 9, 1},
};

// The identifiers of a diagram's graphical symbols with their positions, "id(x,y)".
struct xSymbolIds {
    // Ten slots, indexed by xSymbolRow::symbol. The producer and consumer initializers fill nine
    // and leave the tenth null, while Io's fills all ten.
    const char* id[10];
};

// A process diagram: its file, its graphical symbols and the text symbol declaring its timer.
struct xDiagram {
    // The diagram file, named in every reference built from this diagram, whether to a symbol, to
    // the timer or to the whole diagram.
    const char* file;
    xSymbolIds symbols;
    // Null for Io, whose diagram is never passed to BuildTimerReferences; TimerReferenceOf answers
    // the empty text for Io instead.
    const char* timerSymbol;
};

// Several producers and consumers were drawn alike; only their files differ.
constexpr xSymbolIds kProducer3Symbols = {{"143(60,10)", "134(55,85)", "125(55,135)", "140(30,30)", "137(60,65)",
                                           "131(30,105)", "128(55,120)", "122(40,155)", "119(60,180)"}};
// Shared like kProducer3Symbols. Each sharer is paired with the timer text that goes with its set:
// the Producer3 set with ProducerOf3, 5 and 10, and this one with ProducerOf4, 6, 7, 8 and 9.
constexpr xSymbolIds kProducer4Symbols = {{"143(65,10)", "134(60,85)", "125(60,135)", "140(35,30)", "137(65,65)",
                                           "131(35,105)", "128(60,120)", "122(45,155)", "119(65,180)"}};
// Shared by Consumer3 and Consumer5 to Consumer10, all with the same timer symbol text.
constexpr xSymbolIds kConsumer3Symbols = {{"140(60,15)", "131(60,90)", "122(45,150)", "137(40,35)", "134(60,70)",
                                           "128(45,110)", "125(60,130)", "119(40,170)", "116(60,195)"}};

// Entry k - 1 is member k. The size 10 has to agree with the count given to MemberIndex and with
// the size of xProducerReferenceFunctions.
constexpr xDiagram kProducerDiagrams[10] = {
    {"Producer.spr",
     {{"119(65,15)", "143(60,90)", "158(60,140)", "125(35,35)", "134(65,70)", "149(35,110)", "167(60,125)",
       "179(45,160)", "176(65,185)"}},
     "128(135,15)"},
    {"ProducerOf2.spr",
     {{"170(55,20)", "134(50,90)", "125(50,140)", "140(35,40)", "137(55,70)", "131(25,110)", "128(50,125)",
       "122(35,160)", "176(55,180)"}},
     "116(125,15)"},
    {"ProducerOf3.spr", kProducer3Symbols, "116(130,10)"},
    {"ProducerOf4.spr", kProducer4Symbols, "116(135,10)"},
    {"ProducerOf5.spr", kProducer3Symbols, "116(130,10)"},
    {"ProducerOf6.spr", kProducer4Symbols, "116(135,10)"},
    {"ProducerOf7.spr", kProducer4Symbols, "116(135,10)"},
    {"ProducerOf8.spr", kProducer4Symbols, "116(135,10)"},
    {"ProducerOf9.spr", kProducer4Symbols, "116(135,10)"},
    {"ProducerOf10.spr", kProducer3Symbols, "116(130,10)"},
};

// Indexed by k - 1, as for producers. Every consumer is read through kConsumerRows, so each
// diagram here has to order its identifiers the way those rows expect.
constexpr xDiagram kConsumerDiagrams[10] = {
    {"Consumer.spr",
     {{"119(65,20)", "137(65,95)", "155(50,155)", "122(45,40)", "131(65,75)", "143(50,115)", "149(65,135)",
       "167(45,175)", "173(65,200)"}},
     "125(145,15)"},
    {"Consumer2.spr",
     {{"140(60,20)", "131(60,95)", "122(45,155)", "137(40,40)", "134(60,75)", "128(45,115)", "125(60,135)",
       "119(40,175)", "116(60,200)"}},
     "143(140,15)"},
    {"Consumer3.spr", kConsumer3Symbols, "143(140,10)"},
    {"Consumer4.spr",
     {{"140(55,15)", "131(55,90)", "122(40,150)", "137(35,35)", "134(55,70)", "128(40,110)", "125(55,130)",
       "119(35,170)", "116(55,195)"}},
     "143(135,10)"},
    {"Consumer5.spr", kConsumer3Symbols, "143(140,10)"},
    {"Consumer6.spr", kConsumer3Symbols, "143(140,10)"},
    {"Consumer7.spr", kConsumer3Symbols, "143(140,10)"},
    {"Consumer8.spr", kConsumer3Symbols, "143(140,10)"},
    {"Consumer9.spr", kConsumer3Symbols, "143(140,10)"},
    {"Consumer10.spr", kConsumer3Symbols, "143(140,10)"},
};

// A single member: lookups for Io ignore k and always read entry 0.
constexpr xDiagram kIoDiagrams[1] = {
    {"Io.spr",
     {{"116(60,20)", "128(30,50)", "146(35,135)", "122(60,35)", "137(30,70)", "182(55,85)", "134(60,110)",
       "170(30,155)", "191(40,170)", "176(60,190)"}},
     nullptr},
};

// The references of one process, by symbol number.
template <std::size_t Rows>
using xReferenceTable = std::array<xReferenceText, Rows>;

// Evaluated only at compile time. Entry n is the reference of symbol number n, built from the
// row's identifier slot and line, always at column 1.
template <std::size_t Rows>
consteval xReferenceTable<Rows> BuildTable(const xSymbolRow (&rows)[Rows], const xDiagram& diagram)
{
    xReferenceTable<Rows> table{};
    for (std::size_t n = 0; n < Rows; ++n)
        table[n] = MakeSymbolReference(diagram.file, diagram.symbols.id[rows[n].symbol], rows[n].line, 1);
    return table;
}

// One table per diagram, in diagram order: family[k] is member k + 1. For example,
// kProducerTexts[2] is the table of ProducerOf3.spr.
template <std::size_t Rows, std::size_t Count>
consteval std::array<xReferenceTable<Rows>, Count> BuildFamily(const xSymbolRow (&rows)[Rows],
                                                               const xDiagram (&diagrams)[Count])
{
    std::array<xReferenceTable<Rows>, Count> family{};
    for (std::size_t k = 0; k < Count; ++k)
        family[k] = BuildTable(rows, diagrams[k]);
    return family;
}

// The whole-diagram reference of each member, indexed like the diagrams.
template <std::size_t Count>
consteval std::array<xReferenceText, Count> BuildDiagramReferences(const xDiagram (&diagrams)[Count])
{
    std::array<xReferenceText, Count> texts{};
    for (std::size_t k = 0; k < Count; ++k)
        texts[k] = MakeDiagramReference(diagrams[k].file);
    return texts;
}

template <std::size_t Count>
consteval std::array<xReferenceText, Count> BuildTimerReferences(const xDiagram (&diagrams)[Count])
{
    std::array<xReferenceText, Count> texts{};
    for (std::size_t k = 0; k < Count; ++k)
        texts[k] = MakeSymbolReference(diagrams[k].file, diagrams[k].timerSymbol, 1, 7);
    return texts;
}

consteval std::array<xReferenceText, 6> BuildSignalReferences()
{
    std::array<xReferenceText, 6> texts{};
    for (int line = 2; line <= 7; ++line)
        texts[static_cast<std::size_t>(line - 2)] = MakeSymbolReference("Quorvex.ssy", "179(20,175)", line, 1);
    return texts;
}

// Every table is a constant built during compilation. A row naming an identifier slot of 10 or
// more fails the build, since constant evaluation rejects the out-of-bounds read.
constexpr auto kProducerTexts = BuildFamily(kProducerRows, kProducerDiagrams);
constexpr auto kConsumerTexts = BuildFamily(kConsumerRows, kConsumerDiagrams);
constexpr auto kIoTexts = BuildFamily(kIoRows, kIoDiagrams);
constexpr auto kProducerDiagramTexts = BuildDiagramReferences(kProducerDiagrams);
constexpr auto kConsumerDiagramTexts = BuildDiagramReferences(kConsumerDiagrams);
constexpr auto kIoDiagramTexts = BuildDiagramReferences(kIoDiagrams);
// There are no timer texts for Io, because its diagram has no timer symbol.
constexpr auto kProducerTimerTexts = BuildTimerReferences(kProducerDiagrams);
constexpr auto kConsumerTimerTexts = BuildTimerReferences(kConsumerDiagrams);
constexpr auto kSignalTexts = BuildSignalReferences();

// The symbol number is unsigned, so a negative number given by a caller lands beyond the table too.
template <std::size_t Rows>
const char* LookUp(const xSymbolRow (&rows)[Rows], const xReferenceTable<Rows>& texts, std::uint32_t n, int* symbolType)
{
    // Symbol numbers start at 0. For producers, n = 14 is the last NEXTSTATE, and n = 15 gives the
    // empty text and xNoSymbol.
    const bool known = n < Rows;
    // symbolType may be null when only the text is wanted; otherwise it receives the kind, or
    // xNoSymbol for an unknown number.
    if (symbolType != nullptr) *symbolType = known ? rows[n].type : xNoSymbol;
    return known ? texts[n].text : "";
}

// k is 1-based; a k outside the family falls back to its first member.
std::size_t MemberIndex(int k, std::size_t count)
{
    // Worked: k = 3 gives index 2, while k = 0, k = 11 and k = -5 all give 0. k is checked to be
    // at least 1 before the cast, so a negative k never wraps to a huge size_t.
    return k >= 1 && static_cast<std::size_t>(k) <= count ? static_cast<std::size_t>(k - 1) : 0;
}

}  // namespace

// Io ignores k. Io, and any family value not listed in the switch, ends at the return after it and
// reads Io's single table.
const char* SymbolReferenceOf(xProcessFamily family, int k, std::uint32_t n, int* symbolType)
{
    switch (family) {
    case xProcessFamily::Producer:
        // The 10 is the number of entries in kProducerDiagrams. Changing one without the other
        // would make MemberIndex index past the family or never reach its last members.
        return LookUp(kProducerRows, kProducerTexts[MemberIndex(k, 10)], n, symbolType);
    case xProcessFamily::Consumer:
        return LookUp(kConsumerRows, kConsumerTexts[MemberIndex(k, 10)], n, symbolType);
    case xProcessFamily::Io:
        break;
    }
    return LookUp(kIoRows, kIoTexts[0], n, symbolType);
}

// Same dispatch as SymbolReferenceOf: producers and consumers by member, and everything else gets
// Io's one diagram.
const char* DiagramReferenceOf(xProcessFamily family, int k)
{
    switch (family) {
    case xProcessFamily::Producer:
        return kProducerDiagramTexts[MemberIndex(k, 10)].text;
    case xProcessFamily::Consumer:
        return kConsumerDiagramTexts[MemberIndex(k, 10)].text;
    case xProcessFamily::Io:
        break;
    }
    return kIoDiagramTexts[0].text;
}

// Anything that is not a producer or consumer, Io included, gets the empty text.
const char* TimerReferenceOf(xProcessFamily family, int k)
{
    switch (family) {
    case xProcessFamily::Producer:
        return kProducerTimerTexts[MemberIndex(k, 10)].text;
    case xProcessFamily::Consumer:
        return kConsumerTimerTexts[MemberIndex(k, 10)].text;
    case xProcessFamily::Io:
        break;
    }
    return "";
}

const char* SignalDeclarationReference(int line)
{
    return line >= 2 && line <= 7 ? kSignalTexts[static_cast<std::size_t>(line - 2)].text : "";
}

// clang-format off
const char* GetSymbolRefOfProducer(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Producer, 1, n, t); }
// Each wrapper fixes the family and the 1-based member, so it fits the xReferenceFunction shape
// used by the arrays below.
const char* GetSymbolRefOfProducer2(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Producer, 2, n, t); }
const char* GetSymbolRefOfProducer3(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Producer, 3, n, t); }
const char* GetSymbolRefOfProducer4(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Producer, 4, n, t); }
const char* GetSymbolRefOfProducer5(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Producer, 5, n, t); }
const char* GetSymbolRefOfProducer6(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Producer, 6, n, t); }
const char* GetSymbolRefOfProducer7(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Producer, 7, n, t); }
const char* GetSymbolRefOfProducer8(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Producer, 8, n, t); }
const char* GetSymbolRefOfProducer9(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Producer, 9, n, t); }
const char* GetSymbolRefOfProducer10(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Producer, 10, n, t); }
// k is passed as 1, but SymbolReferenceOf does not use it for Io.
const char* GetSymbolRefOfIo(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Io, 1, n, t); }
const char* GetSymbolRefOfConsumer(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Consumer, 1, n, t); }
const char* GetSymbolRefOfConsumer2(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Consumer, 2, n, t); }
const char* GetSymbolRefOfConsumer3(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Consumer, 3, n, t); }
const char* GetSymbolRefOfConsumer4(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Consumer, 4, n, t); }
const char* GetSymbolRefOfConsumer5(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Consumer, 5, n, t); }
const char* GetSymbolRefOfConsumer6(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Consumer, 6, n, t); }
const char* GetSymbolRefOfConsumer7(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Consumer, 7, n, t); }
const char* GetSymbolRefOfConsumer8(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Consumer, 8, n, t); }
const char* GetSymbolRefOfConsumer9(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Consumer, 9, n, t); }
const char* GetSymbolRefOfConsumer10(std::uint32_t n, int* t) { return SymbolReferenceOf(xProcessFamily::Consumer, 10, n, t); }
// clang-format on

const xReferenceFunction xProducerReferenceFunctions[10] = {
    GetSymbolRefOfProducer,  GetSymbolRefOfProducer2,  GetSymbolRefOfProducer3, GetSymbolRefOfProducer4,
    GetSymbolRefOfProducer5, GetSymbolRefOfProducer6,  GetSymbolRefOfProducer7, GetSymbolRefOfProducer8,
    GetSymbolRefOfProducer9, GetSymbolRefOfProducer10,
};

// Entry i calls member i + 1, matching the k - 1 indexing the header states, so the order of the
// initializers is the mapping.
const xReferenceFunction xConsumerReferenceFunctions[10] = {
    GetSymbolRefOfConsumer,  GetSymbolRefOfConsumer2,  GetSymbolRefOfConsumer3, GetSymbolRefOfConsumer4,
    GetSymbolRefOfConsumer5, GetSymbolRefOfConsumer6,  GetSymbolRefOfConsumer7, GetSymbolRefOfConsumer8,
    GetSymbolRefOfConsumer9, GetSymbolRefOfConsumer10,
};
