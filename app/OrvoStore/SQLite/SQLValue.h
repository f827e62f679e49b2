#pragma once
// One value bound to a statement parameter. There is no BLOB case: the
// library stores none. Booleans bind as 0 or 1, absent optionals as NULL.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace OrvoStore::SQLite {

class SQLValue {
  public:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string>;

    SQLValue() = default;  // NULL
    SQLValue(std::nullptr_t) {}
    SQLValue(std::nullopt_t) {}
    SQLValue(std::int64_t v) : value_(v) {}
    SQLValue(int v) : value_(std::int64_t{v}) {}
    SQLValue(bool v) : value_(std::int64_t{v ? 1 : 0}) {}
    SQLValue(double v) : value_(v) {}
    SQLValue(std::string v) : value_(std::move(v)) {}
    SQLValue(std::string_view v) : value_(std::string(v)) {}
    SQLValue(const char* v) : value_(std::string(v)) {}
    template <class T>
    SQLValue(const std::optional<T>& v) {
        if (v) *this = SQLValue(*v);
    }

    static SQLValue int_(std::int64_t v) { return SQLValue(v); }
    static SQLValue real(double v) { return SQLValue(v); }
    static SQLValue text(std::string v) { return SQLValue(std::move(v)); }
    static SQLValue null() { return SQLValue(); }

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    const Storage& storage() const { return value_; }

    bool operator==(const SQLValue&) const = default;

  private:
    Storage value_;
};

}  // namespace OrvoStore::SQLite
