// A structural checker of MSC log files: what any chart the simulator writes must satisfy.
#include "msc_checker.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// One statement as the reader cuts it out; line is the line on which its first non-blank character
// stands, counted from 1.
struct Statement {
    std::string body;  // up to and without the ";"
    std::string note;  // the "/* ... */" after it, when any
    int line;
};

// Cuts the chart text into statements in order and counts lines as it goes. It holds a reference
// to the text, so the string must outlive the reader. Each Next call goes on where the previous
// one stopped.
class StatementReader {
public:
    explicit StatementReader(const std::string& text) : text_(text) {}

    // Answers false at the end of the text, or after a fault for a statement that never ends. A
    // ';' inside quotes does not end a statement, so "text 'a;b';" gives the body "text 'a;b'",
    // with the quotes kept.
    bool Next(Statement& statement, std::vector<std::string>& faults)
    {
        SkipBlanks();
        if (at_ >= text_.size()) return false;
        // Taken after the blanks are skipped, so the line is where the statement itself begins,
        // not where the previous one ended.
        statement = {"", "", line_};
        char quote = 0;
        for (; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            // Newlines inside the body, quoted or not, still move the count, so later statements
            // keep their true line.
            if (c == '\n') ++line_;
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == ';') {
                // Steps past the ';' before looking for a note, so a note must start right after
                // it.
                ++at_;
                ReadNote(statement, faults);
                return true;
            }
            statement.body += c;
        }
        faults.push_back(Where(statement.line) + "statement without ';' or with an open quote: " + statement.body);
        // Returning false ends the whole read, so CheckMscText sees no statements after this
        // fault.
        return false;
    }

    static std::string Where(int line) { return "line " + std::to_string(line) + ": "; }

private:
    // Tabs and newlines are blanks here, but ReadNote skips only spaces before a note.
    void SkipBlanks()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t')) {
            if (text_[at_] == '\n') ++line_;
            ++at_;
        }
    }

    // A note follows on the same line.
    void ReadNote(Statement& statement, std::vector<std::string>& faults)
    {
        std::size_t look = at_;
        while (look < text_.size() && text_[look] == ' ')
            ++look;
        if (text_.compare(look, 2, "/*") != 0) return;
        const std::size_t end = text_.find("*/", look + 2);
        if (end == std::string::npos || text_.find('\n', look) < end) {
            faults.push_back(Where(line_) + "note without its end");
            at_ = text_.size();
            return;
        }
        statement.note = text_.substr(look, end + 2 - look);
        at_ = end + 2;
        if (at_ < text_.size() && text_[at_] != '\n') faults.push_back(Where(line_) + "text after the note");
    }

    const std::string& text_;
    std::size_t at_ = 0;
    int line_ = 1;
};

// Strips spaces, tabs and newlines at both ends, e.g. "  a b\n" gives "a b"; all-blank text gives
// "".
std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \n\t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \n\t") - first + 1);
}

// Brackets inside quotes are not counted, and a quote left open fails the check. "(()" fails
// because the depth is 1 at the end; ")(" fails at once on the first ')'.
bool AreBracketsBalanced(const std::string& text)
{
    int depth = 0;
    char quote = 0;
    for (const char c : text) {
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth < 0) {
            return false;
        }
    }
    return depth == 0 && quote == 0;
}

// "name,serial" right after the keyword.
bool ReadEvent(const std::string& rest, std::string& name, int& serial)
{
    // The name is everything before the first comma. At least one digit must follow it, and text
    // after the digits is ignored, so "req,12 to P_1" gives "req" and 12.
    const std::size_t comma = rest.find(',');
    if (comma == std::string::npos) return false;
    name = rest.substr(0, comma);
    std::size_t end = comma + 1;
    while (end < rest.size() && std::isdigit(static_cast<unsigned char>(rest[end])))
        ++end;
    if (end == comma + 1) return false;
    serial = std::stoi(rest.substr(comma + 1, end - comma - 1));
    return true;
}

// The instance named after " to " or " from " at the end of an out or in statement.
std::string PeerName(const std::string& rest, const std::string& word)
{
    // The last occurrence is taken, e.g. "req,3 to P_2_1" gives "P_2_1". Without the word the
    // answer is empty, which RequireHead lets pass.
    const std::size_t at = rest.rfind(word);
    return at == std::string::npos ? "" : Trim(rest.substr(at + word.size()));
}

// Takes statements in file order. Across calls it keeps which instances have a head, which are
// stopped, which lifeline each SDL instance has open and which events may be answered. Its faults
// vector collects every finding.
class Checker {
public:
    std::vector<std::string> faults;

    // The first statement is checked only for brackets and its "msc " start. After it, "text
    // '...'" and "endmsc" statements are accepted as they are, wherever they stand.
    void Check(const Statement& s, bool first)
    {
        const std::string body = Trim(s.body);
        const std::string where = StatementReader::Where(s.line);
        if (!AreBracketsBalanced(body)) faults.push_back(where + "unbalanced brackets or quotes: " + body);
        if (first) {
            if (body.rfind("msc ", 0) != 0) faults.push_back(where + "the chart does not begin with \"msc\"");
            return;
        }
        if (body.rfind("text '", 0) == 0 || body == "endmsc") return;
        // Split at the first " : ", e.g. "P_1_1 : out req,4 to env" gives instance "P_1_1",
        // keyword "out" and rest "req,4 to env".
        const std::size_t colon = body.find(" : ");
        if (colon == std::string::npos) {
            faults.push_back(where + "not \"name : keyword ...\": " + body);
            return;
        }
        const std::string instance = body.substr(0, colon);
        const std::string event = body.substr(colon + 3);
        const std::size_t blank = event.find(' ');
        // With no blank, the whole event is the keyword and the rest is empty.
        const std::string keyword = event.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : event.substr(blank + 1);
        if (keyword == "instancehead") {
            Head(instance, rest, where);
            return;
        }
        RequireHead(instance, where);
        // Checked before Stop runs, so the stop statement itself is not reported as a use after
        // the stop.
        if (stopped_.count(instance) != 0) faults.push_back(where + "instance " + instance + " used after its stop");
        CheckEvent(keyword, rest, where);
        if (keyword == "stop") Stop(instance);
    }

private:
    // "P_n_s" of a process instance: "P_n", the SDL instance it draws; empty for other names.
    static std::string SdlInstanceOf(const std::string& instance, const std::string& rest)
    {
        // For example, "P_2_1" with a rest starting "Process " gives "P_2"; a name without '_', or
        // one starting with it, gives "".
        if (rest.rfind("Process ", 0) != 0) return "";
        const std::size_t serial = instance.rfind('_');
        return serial == std::string::npos || serial == 0 ? "" : instance.substr(0, serial);
    }

    // One open lifeline per instance: a head while the name's lifeline, or another lifeline of the same SDL
    // instance, is still open draws the instance twice.
    void Head(const std::string& instance, const std::string& rest, const std::string& where)
    {
        // A head after a stop is allowed: the name is struck from the stopped set, so it can be
        // used again.
        if (heads_.count(instance) != 0 && stopped_.count(instance) == 0)
            faults.push_back(where + "second head of " + instance + " while its lifeline is open");
        heads_.insert(instance);
        stopped_.erase(instance);
        const std::string sdlInstance = SdlInstanceOf(instance, rest);
        if (sdlInstance.empty()) return;
        const auto open = openLifeline_.find(sdlInstance);
        // A repeated head of the lifeline already recorded is reported only by the name check
        // above, not twice.
        if (open != openLifeline_.end() && open->second != instance)
            faults.push_back(where + "head of " + instance + " while " + open->second +
                             " of the same instance is open");
        openLifeline_[sdlInstance] = instance;
    }

    void Stop(const std::string& instance)
    {
        stopped_.insert(instance);
        // Only one entry can name this lifeline, so the loop erases the first match and returns at
        // once, never touching the erased iterator.
        for (auto at = openLifeline_.begin(); at != openLifeline_.end(); ++at) {
            if (at->second != instance) continue;
            openLifeline_.erase(at);
            return;
        }
    }

    void RequireHead(const std::string& instance, const std::string& where)
    {
        // An empty name, as from a rest without " to " or " from ", is not checked.
        if (!instance.empty() && heads_.count(instance) == 0)
            faults.push_back(where + "instance " + instance + " used before its head");
    }

    void CheckEvent(const std::string& keyword, const std::string& rest, const std::string& where)
    {
        static const std::set<std::string> known = {"out",       "in",     "set",  "reset", "timeout",
                                                    "condition", "action", "stop", "create"};
        if (known.count(keyword) == 0) {
            faults.push_back(where + "unknown keyword " + keyword);
            return;
        }
        std::string name;
        int serial = 0;
        // Only these five carry "name,serial"; condition, action, stop and create skip the serial
        // checks.
        const bool numbered =
            keyword == "out" || keyword == "in" || keyword == "set" || keyword == "reset" || keyword == "timeout";
        if (numbered && !ReadEvent(rest, name, serial)) {
            faults.push_back(where + keyword + " without \"name,serial\"");
            return;
        }
        if (keyword == "out" || keyword == "set") {
            // out and set share one counter that starts at 0, so the first serial must be at least
            // 1. The counter is updated even after a fault, so in 5, 3, 4 only the 3 is reported.
            if (serial <= lastSerial_)
                faults.push_back(where + "serial " + std::to_string(serial) + " does not increase");
            lastSerial_ = serial;
            // "out req,4" allows a later "in req,4"; "set t,6" allows both "timeout t,6" and
            // "reset t,6". Entries are never removed, so a second answer to the same event also
            // passes.
            started_[keyword == "out" ? "in" : "timeout"].insert(name + "," + std::to_string(serial));
            if (keyword == "set") started_["reset"].insert(name + "," + std::to_string(serial));
        } else if (numbered && started_[keyword].count(name + "," + std::to_string(serial)) == 0) {
            faults.push_back(where + keyword + " " + name + "," + std::to_string(serial) + " before its " +
                             (keyword == "in" ? "out" : "set"));
        }
        if (keyword == "out") RequireHead(PeerName(rest, " to "), where);
        if (keyword == "in") RequireHead(PeerName(rest, " from "), where);
        // For create, the instance named is the first word of the rest.
        if (keyword == "create") RequireHead(Trim(rest.substr(0, rest.find(' '))), where);
    }

    std::set<std::string> heads_;
    std::set<std::string> stopped_;
    std::map<std::string, std::string> openLifeline_;  // SDL instance "P_n" -> its open lifeline "P_n_s"
    // Keyed by the answering keyword ("in", "timeout", "reset"), each holding the "name,serial"
    // pairs it may answer.
    std::map<std::string, std::set<std::string>> started_;
    int lastSerial_ = 0;
};

}  // namespace

// first stays true when the reader finds no statement, as for a blank text. last holds the trimmed
// body of the last statement read, so a read cut short by a fault judges the ending by the
// statement before it.
std::vector<std::string> CheckMscText(const std::string& text)
{
    Checker checker;
    StatementReader reader(text);
    Statement statement;
    bool first = true;
    std::string last;
    while (reader.Next(statement, checker.faults)) {
        checker.Check(statement, first);
        first = false;
        last = Trim(statement.body);
    }
    if (first)
        checker.faults.push_back("the chart is empty");
    else if (last != "endmsc")
        checker.faults.push_back("the chart does not end with \"endmsc;\"");
    return checker.faults;
}

std::vector<std::string> CheckMscFile(const std::string& path)
{
    // Binary mode keeps every byte as written, carriage returns included, and the whole buffer
    // goes into one string.
    std::ifstream file(path, std::ios::binary);
    if (!file) return {"cannot read " + path};
    std::stringstream text;
    text << file.rdbuf();
    return CheckMscText(text.str());
}
