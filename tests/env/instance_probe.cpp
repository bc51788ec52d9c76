// A tiny program for the single-instance tests. It tells its parent it is
// ready ('R'), waits for one byte on standard input, claims the single
// instance of its own executable, answers '1' (claimed) or '0' (another copy
// holds it), and then keeps the claim until standard input closes.
#include <cstdio>

#include "env/environment.h"

namespace {

bool WriteByte(char byte) {
    return std::fputc(byte, stdout) != EOF && std::fflush(stdout) == 0;
}

bool ReadByte() {
    return std::fgetc(stdin) != EOF;
}

}  // namespace

int main() {
    if (!WriteByte('R') || !ReadByte()) {
        return 2;
    }
    if (!WriteByte(kanafix::env::ClaimSingleInstance() ? '1' : '0')) {
        return 2;
    }
    while (ReadByte()) {
    }
    return 0;
}
