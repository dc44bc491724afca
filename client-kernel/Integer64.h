#pragma once

#include "engine/scene2d/nodes/Node.h"

#include <cstdint>
#include <string>

namespace veved2d {

// One signed 64-bit value for the scripts (cc.Integer64). It is a node only
// to share the engine's object model; it is never added to a scene.
class Integer64 : public Node {
public:
    explicit Integer64(int64_t value);

    int64_t getValue() const { return _value; }
    void setValue(int64_t value) { _value = value; }

private:
    int64_t _value;
};

// Two's complement arithmetic that wraps on overflow.
namespace int64ops {

int64_t add(int64_t a, int64_t b);
int64_t sub(int64_t a, int64_t b);
int64_t mul(int64_t a, int64_t b);
int64_t neg(int64_t a);
// Truncating division and the remainder with the sign of a; b must not be 0.
// The minimum divided by -1 gives the minimum, its remainder 0.
int64_t div(int64_t a, int64_t b);
int64_t mod(int64_t a, int64_t b);
// a to the power b (b >= 0) by repeated squaring; b = 0 gives 1.
int64_t pow(int64_t a, int64_t b);

// Signed decimal text.
std::string toDecimal(int64_t value);
// Base 0 or 10: signed decimal; 2, 8 or 16: the 64-bit pattern with leading
// zeros (64, 22 or 16 digits, upper case). False for any other base.
bool toText(int64_t value, int base, std::string& out);

} // namespace int64ops

} // namespace veved2d
