#include "logger/TCommandInterpreter.h"

#include "foundation/CExceptions.h"
#include "foundation/SLanguageManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// The refusals of a RAMP or WAIT line.
constexpr int kTextNoInterval = 1250;
constexpr int kTextTooManyValues = 1251;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string upperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A number too large or too small for a double: its decimal magnitude decides which end it is.
double outOfRange(std::string_view number, bool negative) {
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::string_view whole = mantissa.substr(0, point);
    const std::string_view fraction =
        point < mantissa.size() ? mantissa.substr(point + 1) : std::string_view();
    long long magnitude = 0;
    if (const std::size_t digit = whole.find_first_not_of('0'); digit != std::string_view::npos)
        magnitude = static_cast<long long>(whole.size() - digit);
    else
        magnitude = -static_cast<long long>(std::min(fraction.find_first_not_of('0'), fraction.size()));
    if (e != std::string_view::npos) {
        std::string_view exponent = number.substr(e + 1);
        bool minus = false;
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            minus = exponent[0] == '-';
            exponent.remove_prefix(1);
        }
        long long value = 0;
        for (char c : exponent)
            value = std::min(value * 10 + (c - '0'), 1'000'000'000LL);
        magnitude += minus ? -value : value;
    }
    const double end = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -end : end;
}

// The leading number of the text with "." as separator: blanks, an optional sign, digits with an
// optional point and decimals, an optional exponent. Reading stops at the first character that does
// not fit; a text without a leading number reads 0.
double readNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars takes a minus itself, and "inf" or "nan": neither is a number here.
    if (i >= text.size() || !(isDigit(text[i]) || text[i] == '.'))
        return 0.0;
    double value = 0.0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::invalid_argument)
        return 0.0;
    if (error == std::errc::result_out_of_range)
        return outOfRange(std::string_view(first, static_cast<std::size_t>(end - first)), negative);
    return negative ? -value : value;
}

// The operator words and the tokens that get blanks around them, in the order they are handled.
const char* const spacedTokens[] = {"(", ")", "YPARAM", "XPARAM", "P10", "L10", "ADD", "SUB", "MUL", "DIV"};

std::string normalise(std::string s) {
    s = upperCase(std::move(s));
    const std::pair<char, const char*> symbols[] = {{'+', "ADD"}, {'-', "SUB"}, {'*', "MUL"}, {'/', "DIV"}};
    for (const auto& [symbol, word] : symbols) {
        std::string out;
        out.reserve(s.size());
        for (char c : s) {
            if (c == symbol) {
                out += ' ';
                out += word;
                out += ' ';
            } else {
                out += c;
            }
        }
        s = std::move(out);
    }
    for (const char* token : spacedTokens) {
        const std::size_t length = std::string_view(token).size();
        std::size_t pos = s.find(token);
        while (pos != std::string::npos) {
            if (pos > 0 && s[pos - 1] != ' ') {
                s.insert(pos, 1, ' ');
                ++pos;
            }
            const std::size_t end = pos + length;
            if (end < s.size() && s[end] != ' ')
                s.insert(end, 1, ' ');
            pos = s.find(token, end);
        }
    }
    std::string collapsed;
    collapsed.reserve(s.size());
    for (char c : s)
        if (c != ' ' || collapsed.empty() || collapsed.back() != ' ')
            collapsed += c;
    return collapsed;
}

// The word after the operator at `op`: it starts after the three letters and their blank and ends
// before the next blank. An operator with no word after it ends the expression: out of range.
std::pair<std::size_t, std::size_t> rightWord(const std::string& s, std::size_t op) {
    const std::size_t start = op + 4;
    if (start >= s.size())
        throw std::out_of_range("the operator at " + std::to_string(op) + " ends the expression");
    std::size_t end = start;
    while (end < s.size() && s[end] != ' ')
        ++end;
    if (end >= s.size())
        throw std::out_of_range("the word at " + std::to_string(start) + " ends the expression");
    return {start, end};
}

// The word that ends at the blank before the operator at `op` (empty at the text's start or after a
// second blank).
std::size_t leftWordStart(const std::string& s, std::size_t op) {
    if (op == 0)
        return 0;
    std::size_t start = op - 1;
    while (start > 0 && s[start - 1] != ' ')
        --start;
    return start;
}

} // namespace

double TCommandInterpreter::WordValue(const std::string& word) const {
    if (word == "XPARAM")
        return xParam_;
    if (word == "YPARAM")
        return yParam_;
    return readNumber(word);
}

std::string TCommandInterpreter::EvaluateOperations(std::string s) const {
    // A unary operation replaces itself and its right word.
    const auto unary = [&](const char* name, auto function) {
        for (std::size_t op = s.find(name); op != std::string::npos; op = s.find(name)) {
            const auto [start, end] = rightWord(s, op);
            float x = static_cast<float>(WordValue(s.substr(start, end - start)));
            if (x == 0.0f)
                x = 1.0e-10f;
            s.replace(op, end - op, TCommandInterpreter::WriteNumber(function(static_cast<double>(x))));
        }
    };
    // A binary operation replaces its left word, itself and its right word. Without a left word the
    // span starts at the operator, so the blank before it stays and the value remains a word of its own.
    const auto binary = [&](std::size_t op, auto function) {
        const auto [start, end] = rightWord(s, op);
        const std::size_t left = leftWordStart(s, op);
        const std::size_t leftEnd = op == 0 ? 0 : op - 1;
        const double a = WordValue(s.substr(left, leftEnd - left));
        const double b = WordValue(s.substr(start, end - start));
        const std::size_t from = left == leftEnd ? op : left;
        s.replace(from, end - from, TCommandInterpreter::WriteNumber(function(a, b)));
    };

    unary("P10", [](double x) { return std::pow(10.0, x); });
    unary("L10", [](double x) { return std::log10(x); });
    for (std::size_t op = s.find("MUL"); op != std::string::npos; op = s.find("MUL"))
        binary(op, [](double a, double b) {
            return static_cast<double>(static_cast<float>(a) * static_cast<float>(b));
        });
    for (std::size_t op = s.find("DIV"); op != std::string::npos; op = s.find("DIV"))
        binary(op, [](double a, double b) {
            float divisor = static_cast<float>(b);
            if (divisor == 0.0f)
                divisor = 1.0f;
            return a / divisor;
        });
    for (;;) {
        const std::size_t add = s.find("ADD");
        const std::size_t sub = s.find("SUB");
        if (add == std::string::npos && sub == std::string::npos)
            break;
        if (add < sub)
            binary(add, [](double a, double b) { return a + b; });
        else
            binary(sub, [](double a, double b) { return a - b; });
    }
    // What is left of the parameters: the word and the one character after it become the value.
    for (const auto& [name, value] : {std::pair{"XPARAM", xParam_}, std::pair{"YPARAM", yParam_}}) {
        const std::size_t pos = s.find(name);
        if (pos != std::string::npos)
            s.replace(pos, std::min<std::size_t>(7, s.size() - pos), TCommandInterpreter::WriteNumber(value));
    }
    return s;
}

std::string TCommandInterpreter::Evaluate(std::string s) const {
    // A group is evaluated first and its span (with the blanks around its parentheses) replaced by
    // the result; the inner text may hold a group again. Walked as a loop rather than by recursion, so
    // deeply nested parentheses cannot exhaust the stack.
    struct Frame {
        std::string before;
        std::string after;
    };
    std::vector<Frame> frames;
    for (std::size_t open = s.find('('); open != std::string::npos; open = s.find('(')) {
        const std::size_t close = s.rfind(')');
        Frame frame;
        frame.before = s.substr(0, open > 0 ? open - 1 : 0);
        std::string inner;
        if (close != std::string::npos && close > open) {
            inner = s.substr(open + 1, close - open - 1);
            if (close + 2 < s.size())
                frame.after = s.substr(close + 2);
        } else {
            // Without a later ")" the group runs to the end.
            inner = s.substr(open + 1);
        }
        frames.push_back(std::move(frame));
        s = std::move(inner);
    }
    s = EvaluateOperations(std::move(s));
    while (!frames.empty()) {
        s = frames.back().before + s + frames.back().after;
        frames.pop_back();
        s = EvaluateOperations(std::move(s));
    }
    return s;
}

void TCommandInterpreter::Refuse(int textNumber, const std::string& line) const {
    throw CExceptions(GetText(textNumber) + line, "TCommandInterpreter", EXC_WHERE, 0);
}

std::string TCommandInterpreter::InterpretLine(const std::string& line, float interval, float hundredPercent,
                                               float xParam, float yParam) {
    xParam_ = xParam;
    yParam_ = yParam;
    const std::string text = upperCase(line);

    std::string work = text;
    std::string expression = expression_;
    if (const std::size_t hash = text.find('#'); hash != std::string::npos) {
        work = text.substr(0, hash);
        expression = Evaluate(normalise(" " + text.substr(hash + 1) + " "));
        work += expression;
    }

    const auto percentOf = [&](float value) {
        // Formed at higher precision, then rounded.
        return static_cast<float>(0.01 * static_cast<long double>(hundredPercent) *
                                  static_cast<long double>(value));
    };
    const bool percent = work.find('%') != std::string::npos;
    float current = currentValue_;
    std::string result;

    if (const std::size_t step = work.find("STEP"); step != std::string::npos) {
        work.erase(step, 4);
        float v = static_cast<float>(readNumber(work));
        if (percent)
            v = percentOf(v);
        current = v;
        result = TCommandInterpreter::WriteNumber(v);
    } else {
        const std::size_t ramp = work.find("RAMP");
        const std::size_t wait = ramp == std::string::npos ? work.find("WAIT") : std::string::npos;
        if (ramp == std::string::npos && wait == std::string::npos) {
            result = work;
        } else {
            work.erase(ramp != std::string::npos ? ramp : wait, 4);
            if (!(interval > 0.0f))
                Refuse(kTextNoInterval, line);
            float amount = 0.0f;
            std::string rest = work;
            if (ramp != std::string::npos) {
                amount = static_cast<float>(readNumber(work));
                if (percent)
                    amount = percentOf(amount);
                if (const std::size_t comma = work.find(','); comma != std::string::npos)
                    rest = work.substr(comma + 1);
            }
            const float duration = static_cast<float>(readNumber(rest));
            // A RAMP over no time makes nothing, rather than dividing by zero.
            if (duration > interval) {
                // From the binade whose half step reaches the interval on, adding it leaves the time
                // as it is: a line whose time lies beyond that start never ends.
                int binade = std::ilogb(interval);
                if (std::ldexp(1.0f, binade) != interval)
                    ++binade;
                if (static_cast<double>(duration) / interval > static_cast<double>(maxValues_) + 1.0 ||
                    std::ldexp(1.0, binade + 24) < duration)
                    Refuse(kTextTooManyValues, line);
                const float increment = ramp != std::string::npos ? amount / (duration / interval) : 0.0f;
                std::size_t count = 0;
                for (float t = interval; t < duration;) {
                    if (++count > maxValues_)
                        Refuse(kTextTooManyValues, line);
                    if (ramp != std::string::npos)
                        current += increment;
                    result += TCommandInterpreter::WriteNumber(current);
                    result += '\n';
                    const float next = t + interval;
                    if (next == t)
                        Refuse(kTextTooManyValues, line);
                    t = next;
                }
            }
        }
    }

    expression_ = std::move(expression);
    currentValue_ = current;
    work_ = std::move(result);
    return work_;
}

std::string TCommandInterpreter::WriteNumber(double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 9);
    std::string text(buffer, error == std::errc() ? end : buffer);
    const std::size_t e = text.find('e');
    if (e == std::string::npos || e + 2 > text.size())
        return text;
    std::string exponent = text.substr(e + 2);
    const std::size_t digit = exponent.find_first_not_of('0');
    exponent = digit == std::string::npos ? "0" : exponent.substr(digit);
    return text.substr(0, e) + "E" + text[e + 1] + exponent;
}
