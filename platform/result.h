#pragma once
// A value or the reason there is none; the project's code reports failures this way, never by throwing.

#include <utility>
#include <variant>

namespace platform {

template <typename E>
struct Failure {
    E error;
};

template <typename E>
Failure<E> fail(E e) {
    return Failure<E>{e};
}

template <typename T, typename E>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure<E> f) : m_state(std::in_place_index<1>, f.error) {}

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }
    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    E error() const { return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;
};

}  // namespace platform
