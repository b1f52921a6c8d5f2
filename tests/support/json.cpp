#include "support/json.h"

#include <cstdlib>
#include <stdexcept>

class JsonReader {
  public:
    explicit JsonReader(const std::string& text) : text_(text) {}

    Json document() {
        Json value = read();
        skipSpace();
        if (at_ != text_.size()) fail("text after the value");
        return value;
    }

  private:
    [[noreturn]] void fail(const std::string& what) {
        throw std::runtime_error("json: " + what + " at " + std::to_string(at_));
    }
    void skipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    char peek() {
        skipSpace();
        if (at_ >= text_.size()) fail("unexpected end");
        return text_[at_];
    }
    void expect(char c) {
        if (peek() != c) fail(std::string("expected ") + c);
        ++at_;
    }
    bool word(const char* w) {
        const std::string s(w);
        if (text_.compare(at_, s.size(), s) != 0) return false;
        at_ += s.size();
        return true;
    }

    Json read() {
        Json value;
        const char c = peek();
        if (c == '{') {
            value.type_ = Json::Type::Object;
            ++at_;
            if (peek() == '}') return ++at_, value;
            do {
                Json key = readString();
                expect(':');
                value.object_[key.string_] = read();
            } while (peek() == ',' && ++at_);
            expect('}');
        } else if (c == '[') {
            value.type_ = Json::Type::Array;
            ++at_;
            if (peek() == ']') return ++at_, value;
            do {
                value.array_.push_back(read());
            } while (peek() == ',' && ++at_);
            expect(']');
        } else if (c == '"') {
            value = readString();
        } else if (word("null")) {
        } else if (word("true") || word("false")) {
            value.type_ = Json::Type::Bool;
            value.bool_ = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
        } else {
            char* end = nullptr;
            value.type_ = Json::Type::Number;
            value.number_ = std::strtod(text_.c_str() + at_, &end);
            if (end == text_.c_str() + at_) fail("bad value");
            at_ = static_cast<std::size_t>(end - text_.c_str());
        }
        return value;
    }

    void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    Json readString() {
        expect('"');
        Json value;
        value.type_ = Json::Type::String;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c != '\\') {
                value.string_ += c;
                continue;
            }
            c = text_[at_++];
            if (c == 'u') {
                appendUtf8(value.string_,
                           static_cast<unsigned>(std::stoul(text_.substr(at_, 4), nullptr, 16)));
                at_ += 4;
            } else {
                value.string_ += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
            }
        }
        expect('"');
        return value;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

Json Json::Parse(const std::string& text) { return JsonReader(text).document(); }

double Json::number() const {
    if (type_ != Type::Number) throw std::runtime_error("json: not a number");
    return number_;
}

const std::string& Json::string() const {
    if (type_ != Type::String) throw std::runtime_error("json: not a string");
    return string_;
}

const std::vector<Json>& Json::array() const {
    if (type_ != Type::Array) throw std::runtime_error("json: not an array");
    return array_;
}

const Json& Json::operator[](const std::string& key) const {
    const auto found = object_.find(key);
    if (type_ != Type::Object || found == object_.end()) {
        throw std::runtime_error("json: no key " + key);
    }
    return found->second;
}

bool Json::has(const std::string& key) const {
    return type_ == Type::Object && object_.count(key) > 0;
}
