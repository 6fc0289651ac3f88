#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tarvello {

// The error half of a Result. For account and offline commands `message` is the finished sentence
// the page shows; for window and media commands it is a short technical text.
struct Error {
    std::string code;
    std::string message;

    bool operator==(const Error&) const = default;
};

inline Error make_error(std::string code, std::string message)
{
    return Error { std::move(code), std::move(message) };
}

// A value or an error (an Error unless a module names its own), shaped like std::expected so that
// moving to it later is mechanical.
template<typename T, typename E = Error>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_storage(std::in_place_index<0>, std::move(value))
    {
    }
    Result(E error)
        : m_storage(std::in_place_index<1>, std::move(error))
    {
    }

    bool has_value() const { return m_storage.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(m_storage); }
    const T& value() const& { return std::get<0>(m_storage); }
    T&& value() && { return std::get<0>(std::move(m_storage)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& error() const { return std::get<1>(m_storage); }

private:
    std::variant<T, E> m_storage;
};

struct Unit {
    bool operator==(const Unit&) const = default;
};

// Result<void>: success carries nothing.
template<typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error)
        : m_error(std::move(error))
        , m_failed(true)
    {
    }

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }
    const E& error() const { return m_error; }

private:
    E m_error;
    bool m_failed { false };
};

}
