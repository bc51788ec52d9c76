// A strict check that text is one well-formed JSON document (RFC 8259),
// for the runs where no other JSON parser is at hand.
#pragma once

#include <cstddef>
#include <string>

namespace kanafix::testing {

// Walks the text once by recursive descent, building no values. All methods share the cursor at_:
// Document starts Value, which picks a method by the first character, and Container calls Value
// again for its members. A false result ends the whole check, so nothing rewinds the cursor. It is
// never reset either, so an object serves for one Document call.
class JsonChecker {
public:
    explicit JsonChecker(const std::string& text) : text_(text) {}

    bool Document() {
        Space();
        if (!Value(0)) {
            return false;
        }
        Space();
        // Anything left after the value, as in "{} x", makes the text invalid.
        return at_ == text_.size();
    }

private:
    bool Value(int depth) {
        // Bounds the recursion: the outermost value has depth 0, so 65 nested empty arrays pass
        // and 66 fail. The second test protects the character read below.
        if (depth > 64 || at_ >= text_.size()) {
            return false;
        }
        switch (text_[at_]) {
            case '{': return Container(depth, '}', true);
            case '[': return Container(depth, ']', false);
            case '"': return String();
            case 't': return Word("true");
            case 'f': return Word("false");
            case 'n': return Word("null");
            default: return Number();
        }
    }

    bool Container(int depth, char close, bool object) {
        ++at_;
        Space();
        // The only place where an empty container is accepted. After a comma the loop demands
        // another member, so "[1,]" fails.
        if (Take(close)) {
            return true;
        }
        for (;;) {
            Space();
            if (object) {
                if (!String()) {
                    return false;
                }
                Space();
                if (!Take(':')) {
                    return false;
                }
                Space();
            }
            if (!Value(depth + 1)) {
                return false;
            }
            Space();
            if (Take(close)) {
                return true;
            }
            if (!Take(',')) {
                return false;
            }
        }
    }

    bool String() {
        if (!Take('"')) {
            return false;
        }
        while (at_ < text_.size()) {
            // As a signed char, UTF-8 bytes from 0x80 up would be negative and be taken for
            // control characters below.
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') {
                return true;
            }
            if (c < 0x20) {
                return false;  // control characters must be escaped
            }
            if (c == '\\') {
                if (at_ >= text_.size()) {
                    return false;
                }
                const char escaped = text_[at_++];
                if (escaped == 'u') {
                    for (int i = 0; i < 4; ++i) {
                        if (at_ >= text_.size() || !IsHex(text_[at_++])) {
                            return false;
                        }
                    }
                } else if (std::string("\"\\/bfnrt").find(escaped) == std::string::npos) {
                    return false;
                }
            }
        }
        return false;
    }

    bool Number() {
        Take('-');
        // A leading zero stands alone: for "01" this method succeeds after the 0, and the caller
        // then rejects the leftover 1.
        if (Take('0')) {
        } else if (!Digits()) {
            return false;
        }
        if (Take('.') && !Digits()) {
            return false;
        }
        if (Take('e') || Take('E')) {
            // Takes at most one sign, so "1e+-5" fails for want of digits.
            if (!Take('+')) {
                Take('-');
            }
            if (!Digits()) {
                return false;
            }
        }
        return true;
    }

    bool Digits() {
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            ++at_;
        }
        return at_ > start;
    }

    bool Word(const std::string& word) {
        // Near the end compare sees a shorter piece, so "tru" simply differs.
        if (text_.compare(at_, word.size(), word) != 0) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    bool Take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    static bool IsHex(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // Not a copy: the text must outlive the checker.
    const std::string& text_;
    std::size_t at_ = 0;
};

inline bool JsonWellFormed(const std::string& text) {
    return JsonChecker(text).Document();
}

}  // namespace kanafix::testing
