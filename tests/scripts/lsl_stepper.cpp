/*
 * Splits a generated script into tokens and interprets just enough of it, in one pass, to record
 * which frames it shows. tokens_of makes the tokens. Stepper first collects the top-level integer
 * globals, then runs state_entry and the repeated timer bodies. It finds each body by searching
 * the token list and interprets it in place, with pos_ as a shared cursor that call_body saves and
 * restores around nested calls. Anything it cannot read throws, and frames_shown turns that into a
 * test failure.
 */
#include "lsl_stepper.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantelle::testing_support {
namespace {

// A line comment leaves i on its newline, which the next pass skips as space. Inside a string a
// backslash skips the next character, so an escaped quote does not close it, and the token keeps
// its quotes. Letters, digits, '_' and '.' run together, so 0.0 and 12.5 each stay one token. Only
// the six listed two-character operators pair up; any other character is a token on its own.
std::vector<std::string> tokens_of(const std::string& text)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '/' && at(i + 1) == '/') {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (c == '"') {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            tokens.push_back(text.substr(i, end + 1 - i));
            i = end + 1;
        } else if (std::isalnum(c) || c == '_' || c == '.') {
            std::size_t end = i;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                         text[end] == '_' || text[end] == '.'))
                ++end;
            tokens.push_back(text.substr(i, end - i));
            i = end;
        } else {
            const std::string two = text.substr(i, 2);
            const bool paired = two == "==" || two == "!=" || two == "<=" || two == ">=" ||
                                two == "&&" || two == "||";
            tokens.push_back(paired ? two : std::string(1, text[i]));
            i += paired ? 2 : 1;
        }
    }
    return tokens;
}

// Binary operators from the loosest binding to the tightest.
const std::vector<std::vector<std::string>> LEVELS = {
    {"||"}, {"&&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"+", "-"}, {"*", "/", "%"}};

// One pass over the tokens both reads and, where `active`, carries out: a branch not taken is
// read with nothing done, so no syntax tree is needed.
class Stepper {
public:
    explicit Stepper(const std::string& script) : tokens_(tokens_of(script)) {}

    // Globals must be read before any body runs, since assignments reach only names already in
    // globals_. Timer events stop as soon as a body turns the timer off, so a one-shot script
    // gives fewer than ticks + 1 frames.
    std::vector<int> run(int ticks)
    {
        read_globals();
        call_body("state_entry");
        for (int i = 0; i < ticks && timer_on_; ++i)
            call_body("timer");
        return shown_;
    }

    const std::vector<int>& shown() const { return shown_; }

private:
    std::vector<std::string> tokens_;
    std::size_t pos_ = 0;
    // TRUE and FALSE are seeded so that scripts can use them in expressions and as the initial
    // values of globals.
    std::map<std::string, long long> globals_{{"TRUE", 1}, {"FALSE", 0}};
    std::vector<int> shown_;
    bool timer_on_ = false;
    // Set by a return that runs. Every later statement in the same body is then read but not run,
    // until call_body clears it.
    bool returning_ = false;

    [[noreturn]] void fail(const std::string& what) const
    {
        // The message gives the cursor's position and its token, which is empty past the end.
        throw std::runtime_error(what + " at token " + std::to_string(pos_) + " (" + peek() + ")");
    }
    std::string peek(std::size_t ahead = 0) const
    {
        return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : "";
    }
    std::string take()
    {
        std::string t = peek();
        ++pos_;
        return t;
    }
    void expect(const std::string& token)
    {
        if (take() != token)
            fail("expected " + token);
    }

    // Top-level integer globals with a literal value; FACE's ALL_SIDES is of no use here.
    void read_globals()
    {
        int depth = 0;
        // depth counts braces, so only declarations outside every body are taken. The bound i + 4
        // keeps tokens_[i + 4] in range for the negative form. For integer N = -2; the value token
        // is 2 and N gets -2. A value naming an earlier global copies that global, and any other
        // value leaves the name unset.
        for (std::size_t i = 0; i + 4 < tokens_.size(); ++i) {
            depth += tokens_[i] == "{" ? 1 : tokens_[i] == "}" ? -1 : 0;
            if (depth != 0 || tokens_[i] != "integer" || tokens_[i + 2] != "=")
                continue;
            const bool negative = tokens_[i + 3] == "-";
            const std::string& value = tokens_[i + (negative ? 4 : 3)];
            long long number = 0;
            if (std::isdigit(static_cast<unsigned char>(value[0])))
                number = std::stoll(value);
            else if (globals_.contains(value))
                number = globals_[value];
            else
                continue;
            globals_[tokens_[i + 1]] = negative ? -number : number;
        }
    }

    // Runs the body of the function or event `name` that takes no arguments.
    void call_body(const std::string& name)
    {
        // The search always starts at the first token and takes the first name ( ) { it finds. A
        // call site is followed by ; rather than {, so it never matches. pos_ is left on the {,
        // and the saved cursor lets the caller go on after its call. returning_ is cleared on both
        // sides so that a return ends only this body.
        const std::size_t saved = pos_;
        for (pos_ = 0; pos_ + 3 < tokens_.size(); ++pos_)
            if (peek() == name && peek(1) == "(" && peek(2) == ")" && peek(3) == "{")
                break;
        if (pos_ + 3 >= tokens_.size())
            fail("no body for " + name);
        pos_ += 3;
        returning_ = false;
        statement(true);
        returning_ = false;
        pos_ = saved;
    }

    void statement(bool run)
    {
        // A block passes on run rather than active, so each statement after a return works out
        // active again and is skipped. Braces are still matched all the same.
        const bool active = run && !returning_;
        const std::string t = take();
        if (t == "{") {
            while (peek() != "}") {
                if (peek().empty())
                    fail("unclosed block");
                statement(run);
            }
            take();
        } else if (t == "if") {
            expect("(");
            // The condition is read even when inactive, so the cursor passes it. The chosen branch
            // runs and the other is only read.
            const bool holds = expression(active) != 0;
            expect(")");
            statement(active && holds);
            if (peek() == "else") {
                take();
                statement(active && !holds);
            }
        } else if (t == "return") {
            expect(";");
            if (active)
                returning_ = true;
        } else if (peek() == "=") {
            take();
            const long long value = expression(active);
            expect(";");
            if (active) {
                // Only globals can be assigned, and only while active, so an unknown name in a
                // branch not taken is not reported.
                if (!globals_.contains(t))
                    fail("assignment to unknown " + t);
                globals_[t] = value;
            }
        } else if (peek() == "(") {
            call(t, active);
            expect(";");
        } else {
            // Anything else ends the stepping, a local declaration such as integer i = 0;
            // included.
            fail("unreadable statement");
        }
    }

    void call(const std::string& name, bool active)
    {
        expect("(");
        if (name == "show_frame") {
            const long long frame = expression(active);
            expect(")");
            if (active)
                shown_.push_back(static_cast<int>(frame));
        } else if (name == "llSetTimerEvent") {
            // Only whether the timer runs matters to the stepping, not its period.
            const bool off = peek() == "0.0" && peek(1) == ")";
            // off holds only for the single token 0.0. The arguments are then skipped up to the
            // first ) without being evaluated.
            while (take() != ")")
                if (peek().empty())
                    fail("unclosed call");
            if (active)
                timer_on_ = !off;
        } else {
            // Any other name is taken as a user function with no arguments, whose body runs in
            // place when active.
            expect(")");
            if (active)
                call_body(name);
        }
    }

    long long expression(bool run) { return binary(run, 0); }

    // Each level reads its operands from the next tighter level and loops, so equal operators
    // group to the left: 10 - 3 - 2 gives 5. Both operands are always read, and when running both
    // are evaluated, so && and || never skip their right side. Comparisons and logic give 0 or 1.
    long long binary(bool run, int level)
    {
        if (level == static_cast<int>(LEVELS.size()))
            return unary(run);
        long long left = binary(run, level + 1);
        for (;;) {
            const std::string op = peek();
            bool found = false;
            for (const std::string& o : LEVELS[static_cast<std::size_t>(level)])
                found = found || o == op;
            if (!found)
                return left;
            take();
            const long long right = binary(run, level + 1);
            // With run false the loop only consumes tokens, so a zero divisor in a branch not
            // taken does not fail.
            if (!run)
                continue;
            // The zero test comes after every other operator, so it guards only / and %. These
            // truncate toward zero, so -7 / 2 is -3 and -7 % 2 is -1.
            if (op == "||")
                left = left || right;
            else if (op == "&&")
                left = left && right;
            else if (op == "==")
                left = left == right;
            else if (op == "!=")
                left = left != right;
            else if (op == "<")
                left = left < right;
            else if (op == ">")
                left = left > right;
            else if (op == "<=")
                left = left <= right;
            else if (op == ">=")
                left = left >= right;
            else if (op == "+")
                left = left + right;
            else if (op == "-")
                left = left - right;
            else if (op == "*")
                left = left * right;
            else if (right == 0)
                fail("division by zero");
            else if (op == "/")
                left = left / right;
            else
                left = left % right;
        }
    }

    long long unary(bool run)
    {
        const std::string t = take();
        if (t == "!")
            return !unary(run);
        if (t == "-")
            return -unary(run);
        if (t == "(") {
            const long long value = expression(run);
            expect(")");
            return value;
        }
        // A numeral containing '.' is not an integer and falls through to the global lookup, where
        // it fails. Past the end t is empty and t[0] is the terminating null, so that lookup fails
        // too.
        if (std::isdigit(static_cast<unsigned char>(t[0])) && t.find('.') == std::string::npos)
            return std::stoll(t);
        // Globals are looked up even when not running, so an unknown name fails in a branch not
        // taken as well.
        const auto found = globals_.find(t);
        if (found == globals_.end())
            fail("unknown integer " + t);
        return found->second;
    }
};

} // namespace

std::vector<int> frames_shown(const std::string& script, int ticks)
{
    Stepper stepper(script);
    try {
        // run returns shown_ itself, and the catch returns what was recorded before the failure,
        // so the test also sees how far the script got.
        return stepper.run(ticks);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "cannot step the script: " << e.what();
        return stepper.shown();
    }
}

} // namespace vantelle::testing_support
