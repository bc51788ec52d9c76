// Why a font, one of its tables or a byte range read from a file cannot be
// used: the first check that failed. Callers turn a fault into their own
// message; nothing here is shown to users as it is.
#pragma once

#include <cstdint>

namespace kanafix::otf {

enum class Fault : uint8_t {
    None,
    PastEnd,            // a read, skip or seek went past the end of the bytes
    OutOfMemory,        // the records of a table could not be held
    TooLarge,           // a font of kLargestFile bytes or more
    TooShort,           // shorter than the 12-byte offset table
    NotCff,             // the signature is not 'OTTO'
    DirectoryPastEnd,   // the table directory runs past the end of the file
    TablePastEnd,       // a table (offset + length) runs past the end of the file, or is too long to pad
    BadTag,             // a tag byte outside the printable characters 0x20-0x7E
    Misaligned,         // a table does not start on a 4-byte boundary
    Overlap,            // a table overlaps the directory or another table
    NameHeaderShort,    // a name table shorter than its 6-byte header
    NameRecordsPastEnd, // the name records run past the name table
    NameStringPastEnd,  // a name string runs past the name table
};

// A short English name of the fault, for logs and test output.
const char* FaultName(Fault fault);

}  // namespace kanafix::otf
