#pragma once
// Signed 32-bit arithmetic as the module's figures are defined: a sum or a
// product keeps its low 32 bits, a division truncates toward zero. Done in
// unsigned or 64-bit arithmetic so that no step is undefined behaviour.

#include <cstdint>
#include <limits>

namespace merlow {

constexpr int32_t Wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}
constexpr int32_t Add32(int32_t a, int32_t b) { return Wrap32(int64_t{a} + b); }
constexpr int32_t Sub32(int32_t a, int32_t b) { return Wrap32(int64_t{a} - b); }
constexpr int32_t Mul32(int32_t a, int32_t b) { return Wrap32(int64_t{a} * b); }
// The caller guarantees b != 0; INT32_MIN / -1 wraps to INT32_MIN.
constexpr int32_t Div32(int32_t a, int32_t b) { return Wrap32(int64_t{a} / b); }

} // namespace merlow
