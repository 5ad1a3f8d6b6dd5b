// The diagram-reference functions: texts and symbol kinds per process and symbol number.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/kernel/symbol_types.h"
#include "system/structure/symbol_references.h"

namespace {

// The symbol is wide and signed so -1 can be listed. The call casts it to an unsigned 32-bit
// number. An empty kindName marks a number with no symbol.
struct ReferenceCase {
    xReferenceFunction function;
    std::int64_t symbol;
    const char* kindName;
    const char* text;
};

// Numbers beyond each process's symbols (15, 10, 13) and -1 give an empty text and an empty kind.
const ReferenceCase kCases[] = {
    {GetSymbolRefOfProducer, 0, "START", "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Producer.spr(1),119(65,15),1,1)"},
    {GetSymbolRefOfProducer, 7, "SET", "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Producer.spr(1),125(35,35),5,1)"},
    {GetSymbolRefOfProducer, 6, "AssignmentStatement",
     "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Producer.spr(1),125(35,35),4,1)"},
    {GetSymbolRefOfProducer2, 9, "OUTPUT",
     "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\ProducerOf2.spr(1),131(25,110),1,1)"},
    {GetSymbolRefOfProducer4, 2, "INPUT", "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\ProducerOf4.spr(1),125(60,135),1,1)"},
    {GetSymbolRefOfProducer6, 2, "INPUT", "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\ProducerOf6.spr(1),125(60,135),1,1)"},
    {GetSymbolRefOfProducer10, 14, "NEXTSTATE",
     "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\ProducerOf10.spr(1),119(60,180),1,1)"},
    {GetSymbolRefOfProducer, 15, "", ""},
    {GetSymbolRefOfProducer5, -1, "", ""},
    {GetSymbolRefOfIo, 0, "START", "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Io.spr(1),116(60,20),1,1)"},
    {GetSymbolRefOfIo, 5, "OUTPUT", "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Io.spr(1),182(55,85),1,1)"},
    {GetSymbolRefOfIo, 9, "NEXTSTATE", "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Io.spr(1),176(60,190),1,1)"},
    {GetSymbolRefOfIo, 10, "", ""},
    {GetSymbolRefOfConsumer, 1, "INPUT", "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Consumer.spr(1),137(65,95),1,1)"},
    {GetSymbolRefOfConsumer2, 6, "AssignmentStatement",
     "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Consumer2.spr(1),137(40,40),4,1)"},
    {GetSymbolRefOfConsumer4, 11, "SET", "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Consumer4.spr(1),119(35,170),1,1)"},
    {GetSymbolRefOfConsumer10, 12, "NEXTSTATE",
     "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Consumer10.spr(1),116(60,195),1,1)"},
    {GetSymbolRefOfConsumer, 13, "", ""},
    {GetSymbolRefOfConsumer9, -1, "", ""},
};

TEST(SymbolReferencesTest, EachSymbolHasItsTextAndKind)
{
    for (const ReferenceCase& c : kCases) {
        SCOPED_TRACE(std::string(c.text) + " symbol " + std::to_string(c.symbol));
        // Starting from -1 shows that the function writes the kind, even for a missing symbol.
        int kind = -1;
        EXPECT_STREQ(c.function(static_cast<std::uint32_t>(c.symbol), &kind), c.text);
        EXPECT_STREQ(SymbolTypeName(kind), c.kindName);
        // A number with no symbol must report exactly xNoSymbol.
        if (*c.kindName == '\0') {
            EXPECT_EQ(kind, xNoSymbol);
        }
    }
}

TEST(SymbolReferencesTest, LinesOfOneTaskShareTheSymbolAndDifferOnlyInTheLine)
{
    int kind = 0;
    // Consumer3's symbols 3 to 7 share one task symbol. Its line in the reference is n-2, so n=3
    // gives 1 and n=7 gives 5. The last of them is a SET and the others are assignments.
    for (std::uint32_t n = 3; n <= 7; ++n) {
        const std::string text = GetSymbolRefOfConsumer3(n, &kind);
        EXPECT_EQ(text, "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Consumer3.spr(1),137(40,35)," + std::to_string(n - 2) +
                            ",1)");
        EXPECT_EQ(kind, n == 7 ? xSetSymbol : xAssignmentSymbol);
    }
}

TEST(SymbolReferencesTest, ProcessesDrawnAlikeDifferInTheirFiles)
{
    int kind = 0;
    const std::string fourth = GetSymbolRefOfProducer4(9, &kind);
    const std::string sixth = GetSymbolRefOfProducer6(9, &kind);
    EXPECT_NE(fourth, sixth);
    // Everything from the first "(1)" onward matches, so the two references differ only before it.
    EXPECT_EQ(fourth.substr(fourth.find("(1)")), sixth.substr(sixth.find("(1)")));
}

TEST(SymbolReferencesTest, NodeReferences)
{
    EXPECT_STREQ(DiagramReferenceOf(xProcessFamily::Io, 1), "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Io.spr,4,1,9)");
    EXPECT_STREQ(DiagramReferenceOf(xProcessFamily::Consumer, 10),
                 "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Consumer10.spr,4,1,9)");
    EXPECT_STREQ(TimerReferenceOf(xProcessFamily::Producer, 5),
                 "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\ProducerOf5.spr(1),116(130,10),1,7)");
    // Io has no timer, so its timer reference is empty.
    EXPECT_STREQ(TimerReferenceOf(xProcessFamily::Io, 1), "");
    EXPECT_STREQ(SignalDeclarationReference(2),
                 "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Quorvex.ssy(1),179(20,175),2,1)");
    // Signal 8 has no declaration reference.
    EXPECT_STREQ(SignalDeclarationReference(8), "");
}

TEST(SymbolTypesTest, NamesInTheirFixedOrder)
{
    const std::pair<int, const char*> cases[] = {
        {xStartSymbol, "START"},
        {xAssignment2Symbol, "Assignment2Statement"},
        {xDecisionAnySymbol, "DecisionAny"},
        {xValueReturningRpcSymbol, "ValueReturningRPC"},
        {xCallInputSymbol, "pCALL INPUT"},
        {xLabelSymbol, "LABEL"},
        {xNoSymbol, ""},
        {-1, ""},
    };
    // Unknown values such as -1 name as "", like xNoSymbol.
    for (const auto& [type, name] : cases)
        EXPECT_STREQ(SymbolTypeName(type), name) << type;
}

}  // namespace
