// A small JSON reader for the simulator's trace lines.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class Json {
  public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    static Json Parse(const std::string& text);  // throws std::runtime_error on bad input

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    double number() const;
    int integer() const { return static_cast<int>(number()); }
    const std::string& string() const;
    const std::vector<Json>& array() const;
    const Json& operator[](const std::string& key) const;  // throws if missing
    const Json& operator[](std::size_t index) const { return array().at(index); }
    bool has(const std::string& key) const;
    std::size_t size() const { return array().size(); }

  private:
    friend class JsonReader;
    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Json> array_;
    std::map<std::string, Json> object_;
};
