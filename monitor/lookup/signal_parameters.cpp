// Reading a signal, timer or start-up signal with its parameters for the signal-sending commands, Create, Set-Timer and the state restore.
#include "monitor/lookup/signal_parameters.h"

#include "monitor/lookup/component_selection.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/prompts.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/lexer.h"
#include "runtime/notation/value_reader.h"
#include "runtime/values/value_ops.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A parameter outside its record would be written over memory the record does not own.
bool FitsInRecord(const xSignalRecord* record, std::int32_t offset, const xSortDescriptor* sort)
{
    // Offset 8 with size 8 in a 16-byte record fits (16 <= 16); size 12 would end at 20 and is
    // refused. A missing sort is refused too.
    return offset >= 0 && sort != nullptr && offset + sort->size <= record->signalNode->recordSize;
}

void ZeroValue(void* value, const xSortDescriptor* sort)
{
    std::memset(value, 0, static_cast<std::size_t>(sort->size));
}

// A "-" directly before a digit is a negative number, not an empty place.
bool IsDigitNext() { return std::isdigit(static_cast<unsigned char>(*CommandLine.cursor)) != 0; }

// "??" shows the sort's zero value before the parameter is typed.
void ShowZeroValue(const xSortDescriptor* sort)
{
    // At least one byte is allocated, so a zero-sized sort still passes a valid pointer.
    std::vector<unsigned char> zero(static_cast<std::size_t>(sort->size > 0 ? sort->size : 1), 0);
    PrintFormatted(" (%s) = ", QualifiedSortName(sort));
    PrintTraceValue(zero.data(), sort);
    PrintText(" : ");
}

enum class xPlace {
    Value,    // a value follows in the input
    Empty,    // the parameter stays zero
    ListEnd,  // ")": this and the following parameters stay zero
};

xPlace ReadParameterPlace(int number, const xSortDescriptor* sort, char* text)
{
    xToken token = ReadToken(text);
    // From parameter 2 on, a leading "," is the separator and is consumed. For "(1,,3)", parameter
    // 2 drops the first comma, and the second comma then reads as an empty place.
    if (token != xTokenComma || number == 1) UnreadToken(token, text);
    const std::string prompt = " Parameter " + std::to_string(number) + " (" + (sort->name ? sort->name : "") + ") : ";
    token = ReadPromptedToken(prompt.c_str(), nullptr, text);
    switch (token) {
    case xTokenDoubleQuestion:
        ShowZeroValue(sort);
        return xPlace::Value;
    case xTokenComma:
        return xPlace::Empty;
    case xTokenRightParen:
        return xPlace::ListEnd;
    case xTokenMinus:
        // A "-" directly before a digit is put back so ReadValue reads a negative number.
        if (!IsDigitNext()) return xPlace::Empty;
        UnreadToken(token, text);
        return xPlace::Value;
    default:
        UnreadToken(token, text);
        return xPlace::Value;
    }
}

int ReadPlainParameters(xSignalRecord* record, char* text)
{
    bool listEnded = false;
    int number = 0;
    // Parameters are numbered in the order of the signal's parameter children; other child kinds
    // are skipped without a number.
    for (xSymbolNode* child = record->signalNode->head.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind != xSignalParameterEC) continue;
        ++number;
        auto* parameter = NodeAs<xSignalParameterNode>(child);
        const xSortDescriptor* sort = parameter->sortDescriptor;
        if (!FitsInRecord(record, parameter->offset, sort)) {
            PrintFormatted("Error in parameter %d\n", number);
            return 0;
        }
        void* value = ByteAt(record, parameter->offset);
        // Any value already in the record is released before it is read over or zeroed.
        FreeValue(value, sort);
        if (!listEnded) {
            const xPlace place = ReadParameterPlace(number, sort, text);
            // After ")", every following parameter is zeroed without being asked for.
            listEnded = place == xPlace::ListEnd;
            if (place == xPlace::Value) {
                if (!ReadValue(value, sort)) {
                    PrintFormatted("Error in parameter %d\n", number);
                    return 0;
                }
                // A value read successfully skips the zeroing below.
                continue;
            }
        }
        ZeroValue(value, sort);
    }
    return 1;
}

// The process whose start-up signal this is: the node inserted just before it.
xProcessNode* ProcessOfStartupSignal(xSignalDefNode* node)
{
    xSymbolNode* parent = node->head.parent;
    if (parent == nullptr) return nullptr;
    xSymbolNode* before = nullptr;
    // The process is the sibling just before the signal under the same parent. It is null when the
    // signal is the first child or that sibling is not a process or process type.
    for (xSymbolNode* child = parent->firstChild; child != nullptr && child != &node->head; child = child->nextSibling)
        before = child;
    return before != nullptr && (before->kind == xProcessEC || before->kind == xProcessTypeEC)
               ? NodeAs<xProcessNode>(before)
               : nullptr;
}

int ReadStartupParameters(xSignalRecord* record, bool afterParen, char* text)
{
    if (afterParen) {
        const xToken token = ReadToken(text);
        // "()" means no parameters. That ")" is consumed here, so the later check does not see it.
        if (token == xTokenRightParen) return 1;
        UnreadToken(token, text);
    }
    xProcessNode* process = ProcessOfStartupSignal(record->signalNode);
    // A start-up signal with no process before it reads nothing and succeeds.
    return process == nullptr || ReadFormalParameters(process, record);
}

}  // namespace

bool HasParameterNodes(const xSignalDefNode* node)
{
    for (const xSymbolNode* child = node->head.firstChild; child != nullptr; child = child->nextSibling)
        if (child->kind == xSignalParameterEC) return true;
    return false;
}

int ReadFormalParameters(xProcessNode* process, xSignalRecord* record)
{
    // The super type's formal parameters are asked first, so inherited ones come before the
    // process's own. A failure there stops before the own parameters.
    if (process->superType != nullptr && !ReadFormalParameters(process->superType, record)) return 0;
    for (xSymbolNode* child = process->head.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind != xFormalParameterEC) continue;
        auto* parameter = NodeAs<xVariableNode>(child);
        const xSortDescriptor* sort = parameter->sortDescriptor;
        const std::string prompt =
            std::string(" Parameter ") + child->name + " (" + (sort && sort->name ? sort->name : "") + ") : ";
        // ReadComponentValue is reached only for a parameter that fits, so a failed check never
        // writes into the record.
        if (!FitsInRecord(record, parameter->offset, sort) ||
            ReadComponentValue(sort, prompt.c_str(), ByteAt(record, parameter->offset)) == xComponentFailed) {
            PrintFormatted("Error in parameter %s\n", child->name);
            return 0;
        }
    }
    return 1;
}

int ReadSignalParameters(xSignalDefNode* node, xSignalRecord** record, xPId pid)
{
    *record = AllocateSignal(node, pid, pid);
    char text[kTokenTextSize];
    xToken token = ReadToken(text);
    // The "(" is optional; parameters are read with or without it.
    const bool afterParen = token == xTokenLeftParen;
    if (!afterParen) UnreadToken(token, text);
    const int read = node->head.kind == xStartupSignalEC ? ReadStartupParameters(*record, afterParen, text)
                                                         : ReadPlainParameters(*record, text);
    if (!read) {
        FreeSignal(record);
        *record = nullptr;
        return 0;
    }
    token = ReadToken(text);
    // The closing ")" is optional; any other token is put back for the command.
    if (token != xTokenRightParen) UnreadToken(token, text);
    return 1;
}

xSignalRecord* ReadSignalWithParameters(bool environmentSignalsOnly)
{
    const xLookupMask mask =
        environmentSignalsOnly ? MaskOf(xSignalEC) : MaskOf(xSignalEC) | MaskOf(xTimerEC) | MaskOf(xRPCSignalEC);
    // With environmentSignalsOnly the lookup is made in the context of the environment process
    // node.
    xSymbolNode* context = environmentSignalsOnly ? &xKernel.xEnvProcessNode->head : nullptr;
    int defaulted = 0;
    xSymbolNode* node = ReadSymbolName("Signal name : ", mask, &SymbolTableRoot.head, &defaulted, 0, context);
    if (node == nullptr) return nullptr;
    xSignalRecord* record = nullptr;
    // The result is not tested: on failure the record is left null, and that null is what is
    // returned.
    ReadSignalParameters(NodeAs<xSignalDefNode>(node), &record, xNullPId);
    return record;
}
