// A tiny program for the single-instance tests. It tells its parent it is
// ready ('R'), waits for one byte on standard input, claims the single
// instance of its own executable, answers '1' (claimed) or '0' (another copy
// holds it), and then keeps the claim until standard input closes.
#include <unistd.h>

#include "env/environment.h"

namespace {

bool WriteByte(char byte) {
    return ::write(STDOUT_FILENO, &byte, 1) == 1;
}

bool ReadByte() {
    char byte = 0;
    return ::read(STDIN_FILENO, &byte, 1) == 1;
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
