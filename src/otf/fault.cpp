/*
 * Maps each fault code to a fixed English text; the strings are literals, so callers may keep the
 * pointer and must not free it.
 */
#include "otf/fault.h"

namespace kanafix::otf {

const char* FaultName(Fault fault) {
    // There is no default case, so a compiler can warn when a new fault has no name here. A value
    // outside the enumeration falls through to "unknown".
    switch (fault) {
        case Fault::None: return "none";
        case Fault::PastEnd: return "read past the end";
        case Fault::OutOfMemory: return "out of memory";
        case Fault::TooLarge: return "file too large";
        case Fault::TooShort: return "file too short";
        case Fault::NotCff: return "signature is not 'OTTO'";
        case Fault::DirectoryPastEnd: return "directory runs past the end";
        case Fault::TablePastEnd: return "table runs past the end";
        case Fault::BadTag: return "tag with a non-printable byte";
        case Fault::Misaligned: return "table off a 4-byte boundary";
        case Fault::Overlap: return "table overlaps the directory or another table";
        case Fault::NameHeaderShort: return "name table shorter than its header";
        case Fault::NameRecordsPastEnd: return "name records run past the table";
        case Fault::NameStringPastEnd: return "name string runs past the table";
    }
    return "unknown";
}

}  // namespace kanafix::otf
