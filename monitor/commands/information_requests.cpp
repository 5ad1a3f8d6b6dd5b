// A tool's questions about signals and sorts ("[1".."[4"), answered through the output sink.
#include "monitor/commands/information_requests.h"

#include "monitor/lookup/name_lookup.h"
#include "monitor/lookup/name_prompts.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/symbols.h"
#include "runtime/notation/value_writer.h"
#include "runtime/values/sort_descriptors.h"

namespace {

// The capacity of the text buffer for a default value.
constexpr std::uint32_t kValueTextSize = 1000;

// Prefers the sort node's name, then the descriptor's own name, and falls back to "" so that %s is
// never given null.
const char* SortName(const xSortDescriptor* sort)
{
    if (sort == nullptr) return "";
    if (sort->sortNode != nullptr) return sort->sortNode->head.name;
    return sort->name != nullptr ? sort->name : "";
}

xSortNode* ReadSortName()
{
    int defaulted = 0;
    // Searches from the root of the symbol tree for sort symbols only; null ends every sort
    // request silently.
    xSymbolNode* node = ReadSymbolName("Sort name : ", MaskOf(xSortEC), &SymbolTableRoot.head, &defaulted, 0, nullptr);
    return node != nullptr ? NodeAs<xSortNode>(node) : nullptr;
}

void AnswerSignalParameters()
{
    int defaulted = 0;
    const xLookupMask mask = MaskOf(xSignalEC) | MaskOf(xTimerEC) | MaskOf(xRPCSignalEC);
    xSymbolNode* signal = ReadSymbolName("Signal name : ", mask, &SymbolTableRoot.head, &defaulted, 0, nullptr);
    if (signal == nullptr) return;
    int number = 0;
    // Only signal-parameter children are counted, numbered from 1. For example, parameters of
    // sorts A and B print "1.(A)" and "2.(B)".
    for (xSymbolNode* child = signal->firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind != xSignalParameterEC) continue;
        const xSignalParameterNode* parameter = NodeAs<xSignalParameterNode>(child);
        const char* sortName =
            parameter->sortNode != nullptr ? parameter->sortNode->head.name : SortName(parameter->sortDescriptor);
        PrintFormatted("%d.(%s)\n", ++number, sortName);
    }
}

// A value of the sort whose bytes are all zero: how the sort's default prints.
void AnswerDefaultValue()
{
    const xSortNode* sort = ReadSortName();
    if (sort == nullptr || sort->sortDescriptor == nullptr) return;
    // A valueSize of 0 or less still gets a 1-byte zeroed block, so WriteValue has storage to
    // read. The block is freed after printing.
    void* value = AllocZeroed(static_cast<std::size_t>(sort->valueSize > 0 ? sort->valueSize : 1));
    xOwnedTextBuffer text(kValueTextSize);
    WriteValue(text, value, sort->sortDescriptor);
    PrintText(TextBufferText(text));
    FreeAndClear(value);
}

void AnswerLiterals()
{
    xSortNode* sort = ReadSortName();
    if (sort == nullptr || sort->sortDescriptor == nullptr) return;
    // Literals are listed under the node of the descriptor left after SkipSyntypeLayers. If that
    // descriptor has no node, nothing prints.
    const xSortDescriptor* base = SkipSyntypeLayers(sort->sortDescriptor);
    // A sort that is its own base may have a descriptor that does not point back at its node.
    xSortNode* baseNode = base == sort->sortDescriptor ? sort : base->sortNode;
    if (baseNode != nullptr) ListNameCandidates(MaskOf(xLiteralEC), &baseNode->head, nullptr, 0);
}

void AnswerComponents()
{
    const xSortNode* sort = ReadSortName();
    if (sort == nullptr || sort->sortDescriptor == nullptr) return;
    const xSortDescriptor* layout = SkipSyntypeLayers(sort->sortDescriptor);
    // A struct prints a "(." / ".)" header, then each component's name with its sort. Arrays of
    // either kind print "(: " / " :)", then one line per element.
    if (layout->kind == xStruct) {
        const auto* record = reinterpret_cast<const xStructDescriptor*>(layout);
        PrintText("(.\n.)\n");
        for (std::int32_t i = 0; i < record->count; ++i)
            PrintFormatted("%s.(%s)\n", record->components[i].name, SortName(record->components[i].sort));
    } else if (layout->kind == xArray || layout->kind == xCarray) {
        const auto* array = reinterpret_cast<const xArrayDescriptor*>(layout);
        PrintText("(: \n :)\n");
        for (std::int32_t i = 0; i < array->count; ++i)
            PrintFormatted("%ld.(%s)\n", static_cast<long>(array->lowIndex) + i, SortName(array->elementSort));
    }
}

}  // namespace

void AnswerInformationRequest(char selector)
{
    // The selector is the character after "["; any other character answers nothing.
    switch (selector) {
    case '1':
        return AnswerSignalParameters();
    case '2':
        return AnswerDefaultValue();
    case '3':
        return AnswerLiterals();
    case '4':
        return AnswerComponents();
    default:
        return;
    }
}
