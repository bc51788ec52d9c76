// Why a revision file cannot be made from two fonts (kanafix-tool build), by
// kind, in English and Japanese. The builder reports a kind with the facts
// it names; a front end words it in its language.
#pragma once

#include <cstdint>

#include "texts/language.h"

namespace kanafix::texts {

enum class BuildFaultKind : uint8_t {
    None,  // nothing failed
    // One font on its own.
    FontTooLarge,
    FontTooShort,
    TrueTypeFont,
    NotCffFont,
    DirectoryPastEnd,
    UnknownTable,
    TableTwice,
    TablePastEnd,
    // The two fonts compared.
    TableCountsDiffer,
    TableMissing,
    OffsetTablesDiffer,
    // The new font's layout.
    TableMisaligned,
    TablesOverlap,
    ChecksumWrong,
    LongZeroTail,
    ByteOutsideTables,
    // The name and head tables.
    NoNameTable,
    NameTableDamaged,
    SerialStringTooLong,
    NoHeadTable,
    HeadTableTooShort,
    NoFifthNameText,
    FontNameEmpty,
    FontNameTooLong,
    NoSerialPair,
    NoCompleteHead,
    // The revision file made and its proof.
    RevisionCannotBeLaidOut,
    NewFontTooLarge,
    EngineRefusesRevision,
    OffsetTableNotReproduced,
    DirectoryEntryNotReproduced,
    TableNotReproduced,
    OutsideTablesNotReproduced,
    LengthNotReproduced,
    NoMemory,
    // Not a fault: the number of kinds.
    End,
};

// The printf-style text of `kind` in `language` ("" for None). Every text
// takes the same arguments, by position, and uses those it needs:
//   %1$s  the font the text names first (its label, usually a path)
//   %2$s  the other font
//   %3$s  a table tag (or a file's first four bytes) as it can be shown
//   %4$s  the font name of the revision file
//   %5$ to %10$  the numbers of the fault, in the order the builder gives
//                them (64-bit integers)
const char* BuildFaultText(BuildFaultKind kind, Language language);

}  // namespace kanafix::texts
